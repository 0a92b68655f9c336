#pragma once

#include <QString>

class QWidget;

namespace tavrel::ui {

// Relabels a window from the active language: its caption from "<section>.Caption", every
// named label, button, check box, radio button and group box from "<objectName>.Caption",
// and every named drop-down list from "<objectName>.Items.Text" (one item per line). A text
// the language lacks keeps what the window was built with. The window also takes the language's
// font.
void ApplyFormTexts(QWidget* form, const QString& section);

// A named control whose text is data (a status panel, a counter) carries this property set to
// true and is left alone.
inline constexpr char kNoLanguageTexts[] = "tavrelNoLanguageTexts";

} // namespace tavrel::ui
