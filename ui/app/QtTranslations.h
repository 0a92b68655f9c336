#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace tavrel::ui {

// Qt's own texts (the standard buttons of message boxes, file dialogs) in the language of the
// active language file. The locale is the Qt language whose English name is the language's
// name in English or in itself ("German", "Deutsch"), else the one its code page stands for
// (936 Simplified Chinese);
// `builtIn` (no language file) means Chinese, the language of the built-in texts. Nothing when
// none of these tells.
std::optional<QLocale> QtLocaleFor(const QString& languageName, int pageCode, bool builtIn);

// Installs Qt's translations for the active language in place of those installed before, from
// the program folder's "translations" or from Qt's own folder; without them Qt's texts stay
// English.
void FollowActiveLanguage(const QString& languageName, const QString& programFolder);

} // namespace tavrel::ui
