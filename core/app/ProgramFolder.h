#pragma once

#include <QString>

namespace tavrel::app {

// The folder that holds the settings, the language files, Template/, Log/ and the default
// database: --home DIR when given, else $TAVREL_HOME, else the executable's folder. Ends
// with a separator.
QString ResolveProgramFolder(const QString& homeOption);

// Creates Log/ and Template/ below the program folder when missing; false if it cannot.
bool EnsureProgramFolders(const QString& programFolder);

QString LogFolder(const QString& programFolder);

} // namespace tavrel::app
