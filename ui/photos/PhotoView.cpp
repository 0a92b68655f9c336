/*
 * A scroll area around a PhotoCanvas. It turns the canvas callbacks into signals and scrolls so
 * that the dragging mouse stays in sight. Zoom is kept in percent over the canvas scale. Every
 * zoom change passes through setZoom, which clamps it and emits zoomChanged only when the value
 * really changes.
 */
#include "photos/PhotoView.h"

#include "photos/PhotoCanvas.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavrel::ui {

namespace {
constexpr double kWheelZoomStep = 1.25;
constexpr int kScrollMargin = 16;
} // namespace

PhotoView::PhotoView(QWidget* parent) : QScrollArea(parent), m_canvas(new PhotoCanvas) {
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(m_canvas);
    m_canvas->onSelectionChanged = [this](const QRect& selection) {
        emit selectionChanged(selection);
    };
    m_canvas->onDragAt = [this](QPoint at) {
        // The 16-pixel margin starts scrolling before the mouse reaches the edge of the view.
        ensureVisible(at.x(), at.y(), kScrollMargin, kScrollMargin);
    };
}

void PhotoView::setImage(const QImage& image) {
    m_canvas->setImage(image);
    // The canvas drops its selection without calling back, so the view reports the empty selection
    // itself.
    emit selectionChanged({});
}

const QImage& PhotoView::image() const {
    return m_canvas->image();
}

QRect PhotoView::selection() const {
    return m_canvas->selection();
}

void PhotoView::clearSelection() {
    m_canvas->setSelection({});
    emit selectionChanged({});
}

double PhotoView::zoom() const {
    return m_canvas->scale() * 100;
}

void PhotoView::setZoom(double percent) {
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    if (percent == zoom())
        return;
    m_canvas->setScale(percent / 100);
    emit zoomChanged(percent);
}

void PhotoView::zoomToFit() {
    const QImage& shown = image();
    if (shown.isNull())
        return;
    const QSize room = viewport()->size();
    // The smaller of the two ratios is taken: a 1000x500 picture in an 800x600 viewport gives
    // min(0.8, 1.2), which is 80%.
    setZoom(100 *
            std::min(double(room.width()) / shown.width(), double(room.height()) / shown.height()));
}

QWidget* PhotoView::canvas() const {
    return m_canvas;
}

void PhotoView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // One notch is 120 units, and integer division drops finer partial deltas; two notches zoom by
    // 1.25², which is 1.5625.
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        setZoom(zoom() * std::pow(kWheelZoomStep, notches));
    // The event is accepted so the scroll area does not scroll as well.
    event->accept();
}

} // namespace tavrel::ui
