#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavrel::ui {

// Shows one notice to the administrator. Dialogs take it as a parameter so that a test can
// record the notices instead of answering message boxes.
using NoticeFunction = std::function<void(QWidget* parent, const QString& text)>;

// The program's notice: a message box with the notice caption of the active language, the
// question-mark icon and an OK button.
void ShowNotice(QWidget* parent, const QString& text);

// ShowNotice unless the caller gave another one.
NoticeFunction NoticeOrDefault(NoticeFunction notice);

// A text of section "Message" in the active language.
QString MessageText(const char* key, const QString& defaultText);

} // namespace tavrel::ui
