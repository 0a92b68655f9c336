#pragma once

#include "photos/PhotoSelection.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tavrel::ui {

// The picture at a zoom, with the selection and the mouse work on it. The view around it
// scrolls and reports.
class PhotoCanvas : public QWidget {
public:
    explicit PhotoCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    QRect selection() const { return m_selection; }
    void setSelection(const QRect& selection);

    // Called after the mouse changed the selection, and with the canvas point under the mouse
    // while it selects (to scroll there).
    std::function<void(const QRect&)> onSelectionChanged;
    std::function<void(QPoint)> onDragAt;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Draw, Move, Resize };

    QPoint imagePoint(QPointF canvasPoint) const;
    QRectF canvasRect(const QRect& imageRect) const;
    // How near a corner the mouse must be to resize, in picture pixels.
    int cornerTolerance() const;
    void updateCursor(QPoint imagePoint);

    QImage m_image;
    double m_scale = 1;
    QRect m_selection;
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QRect m_dragOrigin;
    photos::SelectionCorner m_corner = photos::SelectionCorner::BottomRight;
    QTimer m_outlineTimer;
    int m_outlineOffset = 0;
};

} // namespace tavrel::ui
