#include "app/LanguageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tavrel::app {

namespace {

const QString kLanguageSuffix = QStringLiteral(".ini");

QFileInfoList languageFileInfos(const QString& programFolder) {
    QDir folder(programFolder);
    // Hidden and system files count as well; a folder named "x.ini" is no language.
    return folder.entryInfoList({QStringLiteral("*") + kLanguageSuffix},
                                QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

QString languageNameOf(const QFileInfo& file) {
    const QString name = file.fileName();
    return name.left(name.size() - kLanguageSuffix.size());
}

} // namespace

QStringList ListLanguageFiles(const QString& programFolder) {
    QStringList names;
    for (const QFileInfo& file : languageFileInfos(programFolder)) {
        const QString name = languageNameOf(file);
        // ".ini" alone would be an entry without a name that nobody can choose sensibly.
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString LanguageFilePath(const QString& programFolder, const QString& languageName) {
    if (languageName.isEmpty() || languageName.contains(QLatin1Char('/')) ||
        languageName.contains(QLatin1Char('\\')) || languageName == QStringLiteral("..")) {
        return {};
    }
    const QDir folder(programFolder);
    const QString exact = folder.filePath(languageName + kLanguageSuffix);
    if (QFileInfo::exists(exact)) {
        return exact;
    }
    for (const QFileInfo& file : languageFileInfos(programFolder)) {
        // The name is compared exactly, as the language selector does; only the suffix may
        // be written in another case ("Deutsch.INI").
        if (languageNameOf(file) == languageName) {
            return file.filePath();
        }
    }
    // Not there (yet): the texts fall back to their defaults, as for any missing file.
    return exact;
}

} // namespace tavrel::app
