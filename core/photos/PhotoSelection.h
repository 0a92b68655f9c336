#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tavrel::photos {

// The selection has the shape of the editor's 100 × 120 photo box: its height is 1.2 times
// its width, rounded to whole pixels. Coordinates are pixel edges of the image: 0 is the left
// edge of the first column, the image width the right edge of the last one.
int SelectionHeightFor(int width);

// The selection dragged from an anchor to the pointer: it grows away from the anchor toward
// the pointer, as large as the farther of the two directions asks, and stops at the image's
// edges with its shape kept. A drag too small for one pixel of width gives no selection (an
// empty rectangle).
QRect SelectionFromDrag(QPoint anchor, QPoint pointer, QSize image);

// The selection moved by an offset, stopped at the image's edges with its size kept.
QRect MoveSelection(const QRect& selection, QPoint offset, QSize image);

enum class SelectionCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The corner within `tolerance` of a point (nearest first), when there is one: resizing
// starts there.
std::optional<SelectionCorner> CornerAt(const QRect& selection, QPoint point, int tolerance);

// The selection with one corner dragged to the pointer; the opposite corner stays.
QRect ResizeSelection(const QRect& selection, SelectionCorner corner, QPoint pointer, QSize image);

} // namespace tavrel::photos
