#pragma once

#include "app/LanguageTexts.h"

#include <QString>
#include <memory>

namespace tavrel::app {

// The language the program shows now. Replaced as a whole when the administrator picks another
// one; readers keep the instance they took for as long as they need it.
std::shared_ptr<const LanguageTexts> ActiveLanguage();
void SetActiveLanguage(std::shared_ptr<const LanguageTexts> language);

// The common lookup over the active language.
QString LangText(const QString& section, const QString& key, const QString& defaultText);

} // namespace tavrel::app
