/*
 * Builds one notice window and runs its life: placed at the rectangle the motion gives for its
 * stack offset, it slides in tick by tick, waits on the exit timer, slides out, then closes and
 * deletes itself. Passive labels let clicks fall through to the window, which reports a plain
 * click, while the text label reports its own release as a link click or a plain one. The
 * background is drawn once at start, and the text is laid out again with the hover or normal font
 * as the mouse enters and leaves it.
 */
#include "PopupWindow.h"

#include <QEnterEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tavrel::ui {
namespace {

constexpr int kBorderWidth = 2;
constexpr int kStripHeight = 3;
constexpr int kStripNarrower = 10;
constexpr int kTextNarrower = 15;
constexpr int kIconLeft = 3;
constexpr int kIconTop = 8;

// Mouse events pass through to the widget beneath, so a release on the title, icon, gradient or
// strip reaches the notice's own release handler.
QLabel* PassiveLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Clicks on it are clicks on the notice.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QTimer* Timer(QObject* parent, const char* name, int ms) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(ms);
    return timer;
}

} // namespace

void MouseLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit mouseEntered();
}

void MouseLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit mouseLeft();
}

// Accepting keeps the release from reaching the notice's handler, so a text click is reported
// once, through textReleased.
void MouseLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit released(event->button());
}

// The full rectangle is fixed here from the stack offset; every slide step and the background are
// sized from it. Delete-on-close makes close() free the window, whose destroyed signal the
// notifier counts.
TfrmPopUp::TfrmPopUp(const PopupSettings& settings, const NoticeMotion& motion, int stackOffset)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_settings(settings), m_motion(motion),
      m_full(motion.fullRect(QSize(settings.width, settings.height), stackOffset)) {
    setObjectName(QStringLiteral("frmPopUp"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);

    m_border = new QFrame(this);
    m_border->setObjectName(QStringLiteral("pnlBorder"));
    m_border->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_border->setLineWidth(kBorderWidth);
    m_gradient = PassiveLabel(m_border, "imgGradient");
    m_icon = PassiveLabel(m_border, "imgIcon");
    m_icon->move(kIconLeft, kIconTop);
    m_title = PassiveLabel(m_border, "lblTitle");
    m_text = new MouseLabel(m_border);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText); // "&" and "<" show as they are
    m_text->setAlignment(m_settings.textAlignment | Qt::AlignVCenter);
    m_text->setCursor(m_settings.textCursor);
    m_strip = PassiveLabel(m_border, "img");
    m_strip->setScaledContents(true);
    // The decorative strip's picture is not part of this program; the strip stays empty.

    m_scroll = Timer(this, "tmrScroll", kScrollMs);
    m_exit = Timer(this, "tmrExit", kExitMs);
    m_scrollDown = Timer(this, "tmrScrollDown", kScrollMs);
    connect(m_scroll, &QTimer::timeout, this, &TfrmPopUp::scrollTick);
    connect(m_exit, &QTimer::timeout, this, &TfrmPopUp::exitTick);
    connect(m_scrollDown, &QTimer::timeout, this, &TfrmPopUp::scrollDownTick);
    connect(m_text, &MouseLabel::released, this, &TfrmPopUp::textReleased);
    // Without hyperlinks the text keeps its normal font and colour on hover.
    if (m_settings.allowHyperlink) {
        connect(m_text, &MouseLabel::mouseEntered, this,
                [this] { layOutText(m_settings.hoverFont); });
        connect(m_text, &MouseLabel::mouseLeft, this, [this] { layOutText(m_settings.font); });
    }
}

// Sizes the window to full first so the gradient label and picture get full size, then shrinks it
// to the 1-pixel start when sliding; the slide-in timer, or the exit timer without sliding, starts
// the timer chain.
void TfrmPopUp::start() {
    setGeometry(m_full);
    m_title->setText(m_settings.title);
    m_title->setFont(m_settings.titleFont);
    m_title->adjustSize();
    m_title->move(m_settings.iconBitmap.isNull() ? kTitleLeftWithoutIcon : kTitleLeft, kIconTop);
    // Inside the bevel, which stays visible around it.
    m_gradient->setGeometry(kBorderWidth, kBorderWidth, m_full.width() - 2 * kBorderWidth,
                            m_full.height() - 2 * kBorderWidth);
    m_gradient->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_gradient->setPixmap(QPixmap::fromImage(background()));
    if (m_settings.allowScroll) {
        setGeometry(m_motion.collapsed(m_full));
        m_scroll->start();
    } else {
        m_exit->start();
    }
    show();
    // Laid out once with the hover font, as the link look would size it, then with the font
    // that stays.
    layOutText(m_settings.hoverFont);
    layOutText(m_settings.font);
}

QString TfrmPopUp::titleText() const {
    return m_title->text();
}

QString TfrmPopUp::bodyText() const {
    return m_text->text();
}

QPoint TfrmPopUp::titlePosition() const {
    return m_title->pos();
}

// A null background image selects the gradient: one line per row (vertical) or column, so row 0 is
// gradientColor1 and the last stops one step short of gradientColor2; with 121 rows, row 120 is
// 120/121 of the way.
QImage TfrmPopUp::background() const {
    QImage picture(m_full.size(), QImage::Format_RGB32);
    if (m_settings.backgroundImage.isNull()) {
        const bool vertical =
            m_settings.gradientOrientation == PopupSettings::Orientation::Vertical;
        const int length = vertical ? picture.height() : picture.width();
        QPainter painter(&picture);
        for (int at = 0; at < length; ++at) {
            painter.setPen(
                GradientColour(m_settings.gradientColor1, m_settings.gradientColor2, at, length));
            if (vertical)
                painter.drawLine(0, at, picture.width() - 1, at);
            else
                painter.drawLine(at, 0, at, picture.height() - 1);
        }
    } else {
        // RGB32 pixels start undefined, so filling first leaves the window colour around an image
        // smaller than the notice.
        picture.fill(palette().color(QPalette::Window));
        QPainter painter(&picture);
        const QImage& image = m_settings.backgroundImage;
        switch (m_settings.backgroundDrawMethod) {
        case PopupSettings::DrawMethod::ActualSize:
            painter.drawImage(0, 0, image);
            break;
        case PopupSettings::DrawMethod::Tile:
            painter.drawTiledPixmap(picture.rect(), QPixmap::fromImage(image));
            break;
        case PopupSettings::DrawMethod::Fit:
            painter.drawImage(picture.rect(), image);
            break;
        }
    }
    // The icon is painted into the background itself, at the settings' position.
    if (!m_settings.iconBitmap.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(m_settings.iconLeft, m_settings.iconTop, m_settings.iconBitmap);
    }
    return picture;
}

// The colour test compares addresses, so only m_settings.hoverFont itself turns the text blue. CR
// LF becomes LF so each break is one line, and heightForWidth at the narrowed width gives wrapped
// text all its lines.
void TfrmPopUp::layOutText(const QFont& font) {
    m_text->setFont(font);
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::WindowText, &font == &m_settings.hoverFont
                                               ? kHoverTextColour
                                               : palette().color(QPalette::WindowText));
    m_text->setPalette(colours);
    QString text = m_settings.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setText(text);
    const int width = m_full.width() - kTextNarrower;
    m_text->setGeometry(kTextLeft, kTextTop, width, m_text->heightForWidth(width));
}

// Runs on every slide tick: the bevelled border follows the window's size, and the strip stays
// just above the bottom bevel, inset half of kStripNarrower on each side.
void TfrmPopUp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_border->setGeometry(rect());
    m_strip->setGeometry(kStripNarrower / 2, height() - kBorderWidth - kStripHeight,
                         width() - kStripNarrower, kStripHeight);
}

// Once the window reaches full size, sliding stops and the display time begins.
void TfrmPopUp::scrollTick() {
    const QRect next = m_motion.slideIn(geometry(), m_full);
    setGeometry(next);
    if (next == m_full) {
        m_scroll->stop();
        m_exit->start();
    }
}

// Stopped at its first tick, so the display time passes once before sliding out.
void TfrmPopUp::exitTick() {
    m_exit->stop();
    m_scrollDown->start();
}

// Closing when no pixel would be left deletes the window.
void TfrmPopUp::scrollDownTick() {
    if (const auto next = m_motion.slideOut(geometry()))
        setGeometry(*next);
    else
        close();
}

// A right click, or any click without hyperlinks, is a plain click; either way the notice closes.
void TfrmPopUp::textReleased(Qt::MouseButton button) {
    if (button != Qt::RightButton && m_settings.allowHyperlink)
        emit urlClicked(m_settings.url);
    else
        emit clicked();
    close();
}

// Releases on the window or on the passive labels land here: always a plain click, then closing.
void TfrmPopUp::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit clicked();
    close();
}

} // namespace tavrel::ui
