#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace tavrel::app {

QString ResolveProgramFolder(const QString& homeOption) {
    QString folder = homeOption;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TAVREL_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool EnsureProgramFolders(const QString& programFolder) {
    QDir dir(programFolder);
    return dir.mkpath(QStringLiteral("Log")) && dir.mkpath(QStringLiteral("Template"));
}

QString LogFolder(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Log"));
}

} // namespace tavrel::app
