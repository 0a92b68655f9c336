/*
 * Paints a picture scaled by m_scale and lets the mouse draw, move or resize a rectangular
 * selection kept in picture pixels. A press picks the kind of drag from where it lands. Each move
 * recomputes the selection from the press point and the selection as it was at the press, through
 * the photos helpers, and the release reports the result through onSelectionChanged. While a
 * selection exists a timer steps the dash offset so the outline appears to run, and the area
 * outside it is shaded.
 */
#include "photos/PhotoCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavrel::ui {

namespace {
// Each tick moves the dashes one pixel, so the dashes repeat after 8 ticks, or 1.2 s.
constexpr int kOutlineStepMs = 150;
constexpr int kDashPeriod = 8;
constexpr double kCornerReach = 6; // screen pixels around a corner that grab it
constexpr int kHandleSize = 5;
const QColor kOutsideShade(0, 0, 0, 110);
} // namespace

PhotoCanvas::PhotoCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_outlineTimer.setInterval(kOutlineStepMs);
    connect(&m_outlineTimer, &QTimer::timeout, this, [this] {
        // The offset cycles 0..7, because the dash pattern repeats after kDashPeriod pixels.
        m_outlineOffset = (m_outlineOffset + 1) % kDashPeriod;
        update();
    });
}

void PhotoCanvas::setImage(const QImage& image) {
    m_image = image;
    // A drag in progress is abandoned, so the next mouse move does not apply to the new picture.
    m_drag = Drag::None;
    setSelection({});
    // Reapplying the current scale resizes the widget to the new picture.
    setScale(m_scale);
}

void PhotoCanvas::setScale(double scale) {
    m_scale = scale;
    // Sizes round up so the last partial pixel is still shown: 101 pixels at 0.5 gives 51.
    resize(int(std::ceil(m_image.width() * scale)), int(std::ceil(m_image.height() * scale)));
    update();
}

void PhotoCanvas::setSelection(const QRect& selection) {
    m_selection = selection;
    // The timer runs only while there is an outline to animate.
    if (m_selection.isEmpty())
        m_outlineTimer.stop();
    else if (!m_outlineTimer.isActive())
        m_outlineTimer.start();
    update();
}

QPoint PhotoCanvas::imagePoint(QPointF canvasPoint) const {
    // Rounds to the nearest picture pixel: at scale 2, canvas x 5 gives 2.5, which rounds to 3.
    return {int(std::lround(canvasPoint.x() / m_scale)),
            int(std::lround(canvasPoint.y() / m_scale))};
}

QRectF PhotoCanvas::canvasRect(const QRect& imageRect) const {
    return {imageRect.x() * m_scale, imageRect.y() * m_scale, imageRect.width() * m_scale,
            imageRect.height() * m_scale};
}

int PhotoCanvas::cornerTolerance() const {
    // Turns the screen reach into picture pixels, never below 1: at scale 4, 6/4 = 1.5 rounds to
    // 2; at scale 0.25 it is 24.
    return std::max(1, int(std::lround(kCornerReach / m_scale)));
}

void PhotoCanvas::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRectF whole(0, 0, m_image.width() * m_scale, m_image.height() * m_scale);
    painter.drawImage(whole, m_image);
    if (m_selection.isEmpty())
        return;

    const QRectF selected = canvasRect(m_selection);
    QPainterPath outside;
    outside.addRect(whole);
    // With the path's default odd-even fill, the inner rectangle cuts a hole, so only the area
    // outside the selection is shaded.
    outside.addRect(selected);
    painter.fillPath(outside, kOutsideShade);

    // Marching ants: white under black dashes that move along.
    painter.setPen(QPen(Qt::white, 1));
    // The white line shows between the black dashes, so the outline stays visible on both dark and
    // light pictures.
    painter.drawRect(selected.adjusted(0, 0, -1, -1));
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({kDashPeriod / 2.0, kDashPeriod / 2.0});
    // The offset changes each tick, shifting the dashes along the outline.
    dashes.setDashOffset(-m_outlineOffset);
    painter.setPen(dashes);
    painter.drawRect(selected.adjusted(0, 0, -1, -1));

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const QPointF corner :
         {selected.topLeft(), selected.topRight(), selected.bottomLeft(), selected.bottomRight()})
        painter.drawRect(QRectF(corner.x() - kHandleSize / 2.0, corner.y() - kHandleSize / 2.0,
                                kHandleSize, kHandleSize));
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    // Positions are turned into picture pixels first, so the drag arithmetic does not depend on
    // the zoom.
    const QPoint at = imagePoint(event->position());
    m_dragStart = at;
    // Move and resize work from the selection as it was at the press, not step by step, so
    // rounding does not build up.
    m_dragOrigin = m_selection;
    // Corners are tested first, so a press near a corner resizes even when it lands inside the
    // selection.
    if (const auto corner = photos::CornerAt(m_selection, at, cornerTolerance())) {
        m_drag = Drag::Resize;
        m_corner = *corner;
    } else if (m_selection.contains(at)) {
        m_drag = Drag::Move;
    } else {
        m_drag = Drag::Draw;
        // A press outside drops the old selection at once; a click without moving leaves nothing
        // selected.
        setSelection({});
    }
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = imagePoint(event->position());
    const QSize size = m_image.size();
    switch (m_drag) {
    case Drag::None:
        updateCursor(at);
        return;
    case Drag::Draw:
        setSelection(photos::SelectionFromDrag(m_dragStart, at, size));
        break;
    case Drag::Move:
        setSelection(photos::MoveSelection(m_dragOrigin, at - m_dragStart, size));
        break;
    case Drag::Resize:
        setSelection(photos::ResizeSelection(m_dragOrigin, m_corner, at, size));
        break;
    }
    // The callback gets canvas coordinates, not picture ones, so the scroll area can scroll to
    // them.
    if (onDragAt)
        onDragAt(event->position().toPoint());
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Only a drag begun with the left button is ended and reported.
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    m_drag = Drag::None;
    if (onSelectionChanged)
        onSelectionChanged(m_selection);
}

void PhotoCanvas::updateCursor(QPoint imagePoint) {
    using photos::SelectionCorner;
    const auto corner = photos::CornerAt(m_selection, imagePoint, cornerTolerance());
    // Top-left and bottom-right share the one diagonal cursor, and the other two corners share the
    // other.
    if (corner == SelectionCorner::TopLeft || corner == SelectionCorner::BottomRight)
        setCursor(Qt::SizeFDiagCursor);
    else if (corner)
        setCursor(Qt::SizeBDiagCursor);
    else if (m_selection.contains(imagePoint))
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(Qt::CrossCursor);
}

} // namespace tavrel::ui
