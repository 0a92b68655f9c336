#pragma once

#include "app/SystemSettings.h"

#include <QColor>
#include <QString>

namespace tavrel::ui {

// The colours of one ribbon scheme. The stop button's panel keeps the colours the program has
// always used for each scheme; the rest follows the ribbon.
struct ColourScheme {
    QColor ribbonBackground;
    QColor ribbonText; // also the stop button's text colour
    QColor groupBackground;
    QColor buttonHover;
    QColor disabledText;
    QColor stopPanel;
};

ColourScheme SchemeColours(app::RibbonStyle style);

// The style sheet that paints the ribbon (tabs, groups, buttons) and the status bar.
QString SchemeStyleSheet(app::RibbonStyle style);

} // namespace tavrel::ui
