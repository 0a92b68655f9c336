/*
 * Keeps the crop selection in the photo box's shape of height ≈ 1.2 × width, in pixel-edge
 * coordinates. A new drag, a resize and a move all end inside the image. `ResizeSelection` is a
 * fresh drag anchored at the corner opposite the one being moved, so it obeys the same shape and
 * edge limits as `SelectionFromDrag`. `CornerAt` finds which corner a pointer grabs before a
 * resize begins.
 */
#include "photos/PhotoSelection.h"

#include <algorithm>
#include <cstdlib>

namespace tavrel::photos {

int SelectionHeightFor(int width) {
    // Rounds 1.2 × width to the nearest pixel: width 100 gives 120, and width 3 gives (36 + 5) /
    // 10 = 4.
    return (12 * width + 5) / 10;
}

namespace {

// The widest selection whose height still fits in `height` pixels.
int WidestForHeight(int height) {
    // Starts from an estimate, then steps up and down to absorb the rounding. Example for height
    // 120: the estimate is 100, width 101 would need 121, so the answer is 100.
    int width = height * 5 / 6;
    while (SelectionHeightFor(width + 1) <= height)
        ++width;
    while (width > 0 && SelectionHeightFor(width) > height)
        --width;
    return width;
}

QPoint ClampToImage(QPoint point, QSize image) {
    // Edge coordinates run from 0 through the full width or height inclusive.
    return {std::clamp(point.x(), 0, std::max(0, image.width())),
            std::clamp(point.y(), 0, std::max(0, image.height()))};
}

// The corner that stays put while `corner` moves, in edge coordinates.
QPoint OppositeCorner(const QRect& selection, SelectionCorner corner) {
    const int left = selection.x();
    const int top = selection.y();
    // An edge coordinate, one past `QRect::right()`.
    const int right = left + selection.width();
    const int bottom = top + selection.height();
    switch (corner) {
    case SelectionCorner::TopLeft:
        return {right, bottom};
    case SelectionCorner::TopRight:
        return {left, bottom};
    case SelectionCorner::BottomLeft:
        return {right, top};
    case SelectionCorner::BottomRight:
        break;
    }
    return {left, top};
}

} // namespace

QRect SelectionFromDrag(QPoint anchor, QPoint pointer, QSize image) {
    anchor = ClampToImage(anchor, image);
    pointer = ClampToImage(pointer, image);
    const int dx = pointer.x() - anchor.x();
    const int dy = pointer.y() - anchor.y();
    const bool rightward = dx >= 0;
    const bool downward = dy >= 0;

    // Round the height the pointer asks for to the width of that height.
    const int askedByHeight = (std::abs(dy) * 10 + 6) / 12;
    // Whichever direction asks for more decides the size.
    int width = std::max(std::abs(dx), askedByHeight);
    const int roomAcross = rightward ? image.width() - anchor.x() : anchor.x();
    const int roomDown = downward ? image.height() - anchor.y() : anchor.y();
    // The width is limited by the room on the dragged side and by the widest shape that fits the
    // room vertically. Example: an anchor at x = 50 dragged leftward allows at most 50.
    width = std::min({width, roomAcross, WidestForHeight(roomDown)});
    const int height = SelectionHeightFor(width);
    // A drag of no width, for example a click without motion, gives an empty rectangle.
    if (width <= 0 || height <= 0)
        return {};
    // A drag to the left or upward places the rectangle before the anchor, so the anchor stays its
    // fixed corner.
    return {rightward ? anchor.x() : anchor.x() - width,
            downward ? anchor.y() : anchor.y() - height, width, height};
}

QRect MoveSelection(const QRect& selection, QPoint offset, QSize image) {
    if (selection.isEmpty())
        return selection;
    // The `std::max` with 0 pins a selection larger than the image to the top-left edge instead of
    // giving `std::clamp` an inverted range.
    const int x =
        std::clamp(selection.x() + offset.x(), 0, std::max(0, image.width() - selection.width()));
    const int y =
        std::clamp(selection.y() + offset.y(), 0, std::max(0, image.height() - selection.height()));
    return {x, y, selection.width(), selection.height()};
}

std::optional<SelectionCorner> CornerAt(const QRect& selection, QPoint point, int tolerance) {
    if (selection.isEmpty())
        return std::nullopt;
    std::optional<SelectionCorner> nearest;
    // Only distances up to `tolerance` can win. Because the test below is strict, a tie goes to
    // the corner listed first.
    int nearestDistance = tolerance + 1;
    for (const auto corner : {SelectionCorner::TopLeft, SelectionCorner::TopRight,
                              SelectionCorner::BottomLeft, SelectionCorner::BottomRight}) {
        // A corner is the one diagonally opposite its opposite corner.
        const QPoint opposite = OppositeCorner(selection, corner);
        // Reflects the opposite corner through the centre. Example: for (10,20,100,120), the
        // top-left corner's opposite is (110,140), giving (20 + 100 − 110, 40 + 120 − 140) =
        // (10,20).
        const QPoint at(2 * selection.x() + selection.width() - opposite.x(),
                        2 * selection.y() + selection.height() - opposite.y());
        // The larger axis distance, so the grab area around each corner is a square.
        const int distance = std::max(std::abs(point.x() - at.x()), std::abs(point.y() - at.y()));
        if (distance < nearestDistance) {
            nearest = corner;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QRect ResizeSelection(const QRect& selection, SelectionCorner corner, QPoint pointer, QSize image) {
    return SelectionFromDrag(OppositeCorner(selection, corner), pointer, image);
}

} // namespace tavrel::photos
