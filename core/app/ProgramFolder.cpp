/*
 * Decides which folder the program works in and prepares it. ChooseProgramFolder applies the order
 * of preference without touching the disk. ResolveProgramFolder feeds it the command-line option,
 * TAVREL_HOME, the executable's folder and the user's data folder. For an installed program it
 * also creates the per-user folder and seeds the language files. Every returned folder is absolute
 * and ends with '/'.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrel::app {

namespace {

// absolutePath has no trailing slash except for the root "/", which would otherwise become "//".
QString WithSeparator(const QString& folder) {
    const QString absolute = QDir(folder).absolutePath();
    return absolute.endsWith(u'/') ? absolute : absolute + u'/';
}

} // namespace

QString ChooseProgramFolder(const QString& homeOption, const QString& environment,
                            const QString& executableFolder, const QString& installedData,
                            const QString& userDataHome) {
    if (!homeOption.isEmpty())
        return WithSeparator(homeOption);
    if (!environment.isEmpty())
        return WithSeparator(environment);
    // An installed program's folder (/usr/bin) is shared and not writable: each user keeps
    // settings, database and logs in a folder of their own.
    if (!installedData.isEmpty() && !userDataHome.isEmpty())
        return WithSeparator(QDir(userDataHome).filePath(QStringLiteral("tavrel")));
    return WithSeparator(executableFolder);
}

QString InstalledDataFolder(const QString& executableFolder) {
    // cleanPath collapses the "..": an executable in /usr/bin gives /usr/share/tavrel, which is
    // accepted only when its lang subfolder exists.
    const QString data = QDir::cleanPath(executableFolder + QStringLiteral("/../share/tavrel"));
    return QFileInfo(data + QStringLiteral("/lang")).isDir() ? data : QString();
}

bool SeedLanguageFiles(const QString& programFolder, const QString& installedData) {
    const QDir shipped(QDir(installedData).filePath(QStringLiteral("lang")));
    bool copied = true;
    for (const QString& name : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const QString target = QDir(programFolder).filePath(name);
        // Existing files are left alone. The copy is evaluated before "&& copied", so one failure
        // does not stop the remaining files from being tried.
        if (!QFileInfo::exists(target))
            copied = QFile::copy(shipped.filePath(name), target) && copied;
    }
    return copied;
}

QString ResolveProgramFolder(const QString& homeOption) {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString installedData = InstalledDataFolder(executableFolder);
    const QString folder = ChooseProgramFolder(
        homeOption, qEnvironmentVariable("TAVREL_HOME"), executableFolder, installedData,
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!installedData.isEmpty()) {
        // Only the per-user folder chosen here is created. A folder named by --home or
        // TAVREL_HOME, even an empty TAVREL_HOME, is seeded only when it already exists.
        const bool own = homeOption.isEmpty() && !qEnvironmentVariableIsSet("TAVREL_HOME");
        if ((own && QDir().mkpath(folder)) || QFileInfo(folder).isDir())
            SeedLanguageFiles(folder, installedData);
    }
    return folder;
}

bool EnsureProgramFolders(const QString& programFolder) {
    QDir dir(programFolder);
    // Both paths are relative to the program folder, and mkpath also succeeds when a folder
    // already exists. Template is not attempted if Log fails.
    return dir.mkpath(QStringLiteral("Log")) && dir.mkpath(QStringLiteral("Template"));
}

QString LogFolder(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Log"));
}

} // namespace tavrel::app
