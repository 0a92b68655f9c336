/*
 * Picks the Qt locale matching the active language and swaps Qt's own translator to it.
 * FollowActiveLanguage first removes the translator installed before, so a language without Qt
 * translations leaves Qt's texts in English rather than in the previous language. QtLocaleFor
 * prefers the built-in case, then the language name, then the code page, and the "qtbase" file is
 * loaded from the first folder that has one.
 */
#include "QtTranslations.h"

#include "app/ActiveLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>
#include <memory>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcTranslations, "tavrel.ui.translations")

constexpr int kSimplifiedChinesePage = 936;
constexpr int kTraditionalChinesePage = 950;
constexpr int kJapanesePage = 932;
constexpr int kKoreanPage = 949;

std::optional<QLocale> LocaleOfPage(int pageCode) {
    switch (pageCode) {
    case kSimplifiedChinesePage:
        return QLocale(QLocale::Chinese, QLocale::China);
    case kTraditionalChinesePage:
        return QLocale(QLocale::Chinese, QLocale::Taiwan);
    case kJapanesePage:
        return QLocale(QLocale::Japanese);
    case kKoreanPage:
        return QLocale(QLocale::Korean);
    default:
        return std::nullopt;
    }
}

std::optional<QLocale> LocaleNamed(const QString& name) {
    // Walks every Qt language after C and returns the first whose English or native name equals
    // the given name exactly.
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        const auto candidate = QLocale::Language(language);
        const QLocale locale(candidate);
        // "German", or the language's own name for itself, "Deutsch".
        if (QLocale::languageToString(candidate) == name ||
            (locale.language() == candidate && locale.nativeLanguageName() == name))
            return locale;
    }
    return std::nullopt;
}

// The one translator of Qt's texts the program has installed.
std::unique_ptr<QTranslator>& InstalledTranslator() {
    // Static, so the translator outlives the call: QCoreApplication keeps only a pointer to it.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

std::optional<QLocale> QtLocaleFor(const QString& languageName, int pageCode, bool builtIn) {
    if (builtIn)
        return QLocale(QLocale::Chinese, QLocale::China);
    if (auto named = LocaleNamed(languageName))
        return named;
    return LocaleOfPage(pageCode);
}

void FollowActiveLanguage(const QString& languageName, const QString& programFolder) {
    std::unique_ptr<QTranslator>& installed = InstalledTranslator();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const auto language = app::ActiveLanguage();
    const std::optional<QLocale> locale =
        QtLocaleFor(languageName, language->pageCode(), !QFileInfo::exists(language->filePath()));
    if (!locale)
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString prefix = QStringLiteral("_");
    // The program folder comes first, so its files win over Qt's own.
    for (const QString& folder : {QDir(programFolder).filePath(QStringLiteral("translations")),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        // A German locale, for example, finds a file such as qtbase_de.qm; only a successful load
        // is installed and kept.
        if (translator->load(*locale, QStringLiteral("qtbase"), prefix, folder)) {
            QCoreApplication::installTranslator(translator.get());
            installed = std::move(translator);
            return;
        }
    }
    qCDebug(lcTranslations) << "no Qt translations for" << locale->name();
}

} // namespace tavrel::ui
