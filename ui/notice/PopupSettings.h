#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QString>

namespace tavrel::ui {

// What a notifier's next notice looks like and how it behaves (the notifier's properties).
// The defaults are the notifier's own; record notices change a few of them.
struct PopupSettings {
    enum class Orientation { Horizontal, Vertical };
    enum class DrawMethod { ActualSize, Tile, Fit };

    QString text = QStringLiteral("text"); // CR LF starts a new line
    QString url = QStringLiteral("about:blank");
    QString title = QStringLiteral("title");
    QImage iconBitmap; // drawn at iconLeft, iconTop; none moves the title to the left
    int iconLeft = 8;
    int iconTop = 8;
    int timeOut = 10; // kept with the notice, never used by it
    int width = 148;
    int height = 121;
    QColor gradientColor1 = QColor(153, 204, 255);
    QColor gradientColor2 = Qt::white;
    Orientation gradientOrientation = Orientation::Vertical;
    int scrollSpeed = 20; // 1 to 50 pixels a tick
    QFont font;
    QFont hoverFont = underlined(QFont());
    QFont titleFont = bold(QFont());
    Qt::Alignment textAlignment = Qt::AlignHCenter;
    DrawMethod backgroundDrawMethod = DrawMethod::ActualSize;
    QImage backgroundImage; // replaces the gradient when set
    QCursor textCursor;
    int popupMarge = 2;   // between stacked notices
    int popupStartX = 16; // from the side of the work area
    int popupStartY = 2;  // from its top or bottom
    // Options.
    bool cascadePopups = true; // a new notice of the same notifier goes beyond the open ones
    bool allowScroll = true;   // slides in and out; otherwise shown at full size at once
    bool allowHyperlink = true;

    static QFont underlined(QFont f) {
        f.setUnderline(true);
        return f;
    }
    static QFont bold(QFont f) {
        f.setBold(true);
        return f;
    }
};

// The hover colour of the text while it acts as a link.
inline const QColor kHoverTextColour = Qt::blue;

} // namespace tavrel::ui
