#pragma once

#include <QImage>
#include <QRect>
#include <QScrollArea>

namespace tavrel::ui {

class PhotoCanvas;

// A scrollable, zoomable view of one picture with the photo-shaped selection: drawn by
// dragging, moved by dragging inside it, resized by its corners, the area outside it shaded,
// its outline running. The view scrolls along while the mouse selects beyond its edge.
class PhotoView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 500;

    explicit PhotoView(QWidget* parent = nullptr);

    // A new picture drops the selection; the zoom stays.
    void setImage(const QImage& image);
    const QImage& image() const;

    // In picture pixels; empty when nothing is selected.
    QRect selection() const;
    void clearSelection();

    // In percent, within kMinZoom..kMaxZoom.
    double zoom() const;
    void setZoom(double percent);
    // The zoom that shows the whole picture in the view.
    void zoomToFit();

    // The widget the picture is painted on and the mouse selects on.
    QWidget* canvas() const;

signals:
    // Every change of zoom, whoever made it.
    void zoomChanged(double percent);
    void selectionChanged(const QRect& selection);

protected:
    // Control and the wheel zoom in and out.
    void wheelEvent(QWheelEvent* event) override;

private:
    PhotoCanvas* m_canvas;
};

} // namespace tavrel::ui
