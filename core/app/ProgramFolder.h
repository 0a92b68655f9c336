#pragma once

#include <QString>

namespace tavrel::app {

// The folder that holds the settings, the language files, Template/, Log/ and the default
// database: --home DIR when given, else $TAVREL_HOME, else, for an installed program (one whose
// language files lie in ../share/tavrel/lang beside its executable's folder), "tavrel" in the
// user's data folder, created on first use; else the executable's folder. An installed
// program copies its shipped language files into an existing program folder that lacks them.
// Ends with a separator.
QString ResolveProgramFolder(const QString& homeOption);

// The choice above without touching the disk. `installedData` is the shipped data folder of an
// installed program (see InstalledDataFolder), empty for a program run where it was built.
QString ChooseProgramFolder(const QString& homeOption, const QString& environment,
                            const QString& executableFolder, const QString& installedData,
                            const QString& userDataHome);

// "<executableFolder>/../share/tavrel" when it holds lang/, else empty.
QString InstalledDataFolder(const QString& executableFolder);

// Copies each language file of `installedData`/lang that `programFolder` does not hold yet;
// false if one cannot be copied. Files the administrator changed are never overwritten.
bool SeedLanguageFiles(const QString& programFolder, const QString& installedData);

// Creates Log/ and Template/ below the program folder when missing; false if it cannot.
bool EnsureProgramFolders(const QString& programFolder);

QString LogFolder(const QString& programFolder);

} // namespace tavrel::app
