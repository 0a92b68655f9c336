#pragma once

#include <QString>

class QWidget;

namespace tavrel::ui {

class Prompter;

// The one rule of every export's file (records and persons): the save dialog starts in the
// program folder, and a file that exists is replaced only after the question "FileExist".

// The save dialog, without a replace question of its own: the name chosen, or empty when
// cancelled.
QString ChooseExportFile(QWidget* parent, const QString& programFolder, const QString& filter);

// True when nothing of that name exists, or replacing it was confirmed.
bool MayReplaceExportFile(Prompter& prompter, const QString& fileName);

} // namespace tavrel::ui
