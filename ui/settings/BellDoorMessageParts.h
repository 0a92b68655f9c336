#pragma once

#include "app/Notice.h"
#include "app/Prompter.h"

#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// Small pieces the bell schedule, door access and message dialogs and their commands share.
namespace tavrel::ui {

// A named button that does not take Enter from the fields around it.
QPushButton* BellDoorMessageButton(QWidget* parent, const char* name, const QString& caption);
// The caption of a field, named after it ("Lbl_" + the field's name) so that the language
// relabels it.
QLabel* BellDoorMessageCaption(QWidget* parent, QWidget* field, const QString& text);

// The dialogs' notices and OK/Cancel questions, asked through the window's prompter.
NoticeFunction BellDoorMessageNotice(Prompter& prompter);
std::function<bool(const QString&)> BellDoorMessageQuestion(Prompter& prompter);

} // namespace tavrel::ui
