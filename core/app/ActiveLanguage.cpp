/*
 * Keeps the active language as one shared immutable instance behind a mutex. Readers copy the
 * shared pointer under the lock and keep using their copy, while setting swaps the pointer whole,
 * so no reader sees a half-replaced language.
 */
#include "app/ActiveLanguage.h"

#include "app/LanguageFiles.h"

#include <QMutex>
#include <QMutexLocker>

namespace tavrel::app {

namespace {

QMutex& activeMutex() {
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<const LanguageTexts>& activeSlot() {
    // Starts as a default-constructed LanguageTexts, so lookups made before any language is set
    // still get a non-null instance.
    static std::shared_ptr<const LanguageTexts> slot = std::make_shared<const LanguageTexts>();
    return slot;
}

} // namespace

std::shared_ptr<const LanguageTexts> ActiveLanguage() {
    QMutexLocker lock(&activeMutex());
    return activeSlot();
}

void SetActiveLanguage(std::shared_ptr<const LanguageTexts> language) {
    // A null language is replaced by a default-constructed one, keeping the slot non-null for
    // every ActiveLanguage caller.
    if (!language) {
        language = std::make_shared<const LanguageTexts>();
    }
    QMutexLocker lock(&activeMutex());
    activeSlot() = std::move(language);
}

QString ActivateLanguage(const QString& programFolder, const QString& languageName) {
    const QString file = LanguageFilePath(programFolder, languageName);
    // An empty path means the language has no file; nothing changes and no error comes back.
    if (file.isEmpty())
        return {};
    LanguageLoad loaded = LanguageTexts::load(file);
    if (!loaded.texts)
        return loaded.error;
    SetActiveLanguage(std::move(loaded.texts));
    return {};
}

QString LangText(const QString& section, const QString& key, const QString& defaultText) {
    return ActiveLanguage()->text(section, key, defaultText);
}

} // namespace tavrel::app
