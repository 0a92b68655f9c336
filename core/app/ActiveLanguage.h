#pragma once

#include "app/LanguageTexts.h"

#include <QString>
#include <memory>

namespace tavrel::app {

// The language the program shows now. Replaced as a whole when the administrator picks another
// one; readers keep the instance they took for as long as they need it.
std::shared_ptr<const LanguageTexts> ActiveLanguage();
void SetActiveLanguage(std::shared_ptr<const LanguageTexts> language);

// Makes the language file of that name in the program folder the active language, as start-up
// does with the language of the settings file. A file that cannot be used changes nothing;
// the reason comes back for the user to read. Empty when the language was taken or has no
// file (the built-in texts are that language then).
QString ActivateLanguage(const QString& programFolder, const QString& languageName);

// The common lookup over the active language.
QString LangText(const QString& section, const QString& key, const QString& defaultText);

} // namespace tavrel::app
