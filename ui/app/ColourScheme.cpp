/*
 * Maps each ribbon style to six colours and turns them into one Qt style sheet for the ribbon, the
 * status bar, Panel3 and the stop button. SchemeStyleSheet asks SchemeColours for the style's
 * colours and fills its seven numbered placeholders from them. Every selector starts with an
 * object name, so widgets outside those named ones get none of these rules.
 */
#include "ColourScheme.h"

namespace tavrel::ui {

// Each brace list follows ColourScheme's field order: ribbon background, ribbon text, group
// background, button hover, disabled text, stop panel.
ColourScheme SchemeColours(app::RibbonStyle style) {
    switch (style) {
    case app::RibbonStyle::Black:
        return {QColor(83, 83, 83),    QColor(255, 255, 255), QColor(104, 104, 106),
                QColor(140, 140, 142), QColor(160, 160, 160), QColor(51, 50, 52)};
    case app::RibbonStyle::Silver:
        return {QColor(230, 233, 237), QColor(59, 59, 59),    QColor(241, 243, 245),
                QColor(214, 219, 225), QColor(150, 150, 150), QColor(181, 186, 190)};
    case app::RibbonStyle::Blue:
        // Blue leaves the switch on purpose and takes the colours after it. So does any value that
        // is not one of the three named cases.
        break;
    }
    return {QColor(191, 219, 255), QColor(21, 66, 139),   QColor(221, 234, 251),
            QColor(255, 231, 162), QColor(141, 162, 192), QColor(194, 217, 251)};
}

QString SchemeStyleSheet(app::RibbonStyle style) {
    // The multi-argument arg() fills %1 to %7 in order. They are ribbon background, ribbon text,
    // group background, ribbon text made lighter by factor 180 (used for borders), button hover,
    // disabled text and stop panel. Each colour goes in as its "#rrggbb" name.
    const ColourScheme colours = SchemeColours(style);
    // Selectors name the ribbon and the status bar, so that dialogs and grids keep the
    // platform's own look.
    return QStringLiteral(
               "#dxRibbon1 { background: %1; }"
               "#dxRibbon1 QTabBar::tab { background: %1; color: %2; padding: 4px 14px;"
               " border: none; }"
               "#dxRibbon1 QTabBar::tab:selected { background: %3; border: 1px solid %4;"
               " border-bottom: none; }"
               "#dxRibbon1 QStackedWidget { background: %3; }"
               "#dxRibbon1 QGroupBox { background: %3; color: %2; border: 1px solid %4;"
               " border-radius: 3px; margin: 2px 1px 0px 1px; padding: 2px 2px 16px 2px; }"
               "#dxRibbon1 QGroupBox::title { subcontrol-origin: padding;"
               " subcontrol-position: bottom center; color: %2; padding-bottom: 1px; }"
               "#dxRibbon1 QToolButton { background: transparent; color: %2;"
               " border: 1px solid transparent; border-radius: 3px; }"
               "#dxRibbon1 QToolButton:hover { background: %5; border-color: %4; }"
               "#dxRibbon1 QToolButton:checked, #dxRibbon1 QToolButton:pressed {"
               " background: %5; border-color: %2; }"
               "#dxRibbon1 QToolButton:disabled { color: %6; }"
               // A two-state button that cannot be clicked is drawn as disabled, not pressed.
               "#dxRibbon1 QToolButton:checked:disabled { background: transparent;"
               " border-color: transparent; }"
               "#dxRibbon1 QLabel, #dxRibbon1 QCheckBox, #dxRibbon1 QRadioButton { color: %2; }"
               "#SB_ { background: %1; color: %2; }"
               "#SB_ QLabel { color: %2; }"
               "#Panel3 { background: %7; }"
               "#SP_Stop { color: %2; background: %3; border: 1px solid %4; border-radius: 3px;"
               " padding: 2px 14px; }"
               "#SP_Stop:disabled { color: %6; }")
        .arg(colours.ribbonBackground.name(), colours.ribbonText.name(),
             colours.groupBackground.name(), colours.ribbonText.lighter(180).name(),
             colours.buttonHover.name(), colours.disabledText.name(), colours.stopPanel.name());
}

} // namespace tavrel::ui
