#pragma once

#include <QString>
#include <QStringList>

namespace tavrel::app {

// The language names offered to the administrator: every "*.ini" file of the program folder,
// without its extension, sorted without regard to case (the order Windows lists them in).
QStringList ListLanguageFiles(const QString& programFolder);

// The file of a language in the program folder: name + ".ini", or the listed file whose name
// differs only in case (a file copied from Windows may be called "English.INI"). Empty for a
// name that could reach outside the folder.
QString LanguageFilePath(const QString& programFolder, const QString& languageName);

} // namespace tavrel::app
