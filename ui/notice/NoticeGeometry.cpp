/*
 * Turns a screen's whole and available geometry into the taskbar's side, then places notice
 * rectangles for that side and steps their slide in and out; it also gives the colours of a
 * background gradient. TaskbarEdgeOf feeds NoticeMotion, whose methods are pure functions of
 * rectangles, so each animation tick passes the current geometry back in.
 */
#include "NoticeGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavrel::ui {

// Each margin is how far the work area stops short of the screen on that side; e.g. a 1920x1080
// screen with a 1920x1040 work area at its origin gives bottom 40 and the strip QRect(0, 1040,
// 1920, 40).
std::optional<QRect> TaskbarRect(const QRect& screen, const QRect& workArea) {
    const int left = workArea.left() - screen.left();
    const int top = workArea.top() - screen.top();
    const int right = (screen.left() + screen.width()) - (workArea.left() + workArea.width());
    const int bottom = (screen.top() + screen.height()) - (workArea.top() + workArea.height());
    const int widest = std::max({left, top, right, bottom});
    if (widest <= 0)
        return std::nullopt;
    const int w = screen.width();
    const int h = screen.height();
    // Ties go to bottom, then left, then top, then right.
    if (widest == bottom)
        return QRect(0, h - bottom, w, bottom);
    if (widest == left)
        return QRect(0, 0, left, h);
    if (widest == top)
        return QRect(0, 0, w, top);
    return QRect(w - right, 0, right, h);
}

TaskbarEdge EdgeOfTaskbar(const QRect& taskbar) {
    // Left and top strips both start at (0,0), so only their shape tells them apart, and a square
    // one gives None; a bottom strip has left 0 and a larger top, a right strip a left past its
    // top of 0.
    if (taskbar.left() == taskbar.top()) {
        if (taskbar.height() > taskbar.width())
            return TaskbarEdge::Left;
        if (taskbar.width() > taskbar.height())
            return TaskbarEdge::Top;
        return TaskbarEdge::None;
    }
    return taskbar.left() < taskbar.top() ? TaskbarEdge::Bottom : TaskbarEdge::Right;
}

TaskbarEdge TaskbarEdgeOf(const QRect& screen, const QRect& workArea) {
    const auto taskbar = TaskbarRect(screen, workArea);
    return taskbar ? EdgeOfTaskbar(*taskbar) : TaskbarEdge::None;
}

// A step below 1 becomes 1, so every slide tick changes the size and each slide ends.
NoticeMotion::NoticeMotion(TaskbarEdge taskbar, QRect area, int x, int y, int pixels)
    : edge(taskbar == TaskbarEdge::None ? TaskbarEdge::Bottom : taskbar), workArea(area), startX(x),
      startY(y), step(std::max(pixels, 1)) {}

// Notices stack vertically for every edge, so the work area's height is the limit whatever the
// edge.
bool NoticeMotion::fits(int height, int stackOffset) const {
    return height + stackOffset + startY <= workArea.height();
}

// Example at the bottom edge: work area (0, 0, 1920x1040), size 148x121, startX 16, startY 2 and
// offset 0 give top-left (1756, 917); offset 123 gives (1756, 794).
QRect NoticeMotion::fullRect(QSize size, int stackOffset) const {
    // Edges as the work area's outer lines: right and bottom lie just past its last pixel.
    const int areaRight = workArea.left() + workArea.width();
    const int areaBottom = workArea.top() + workArea.height();
    switch (edge) {
    case TaskbarEdge::Left:
        return QRect(
            QPoint(workArea.left() + startX, areaBottom - startY - size.height() - stackOffset),
            size);
    case TaskbarEdge::Top:
        return QRect(
            QPoint(areaRight - size.width() - startX, workArea.top() + startY + stackOffset), size);
    case TaskbarEdge::None:
    case TaskbarEdge::Right:
    case TaskbarEdge::Bottom:
        break;
    }
    return QRect(QPoint(areaRight - size.width() - startX,
                        areaBottom - startY - size.height() - stackOffset),
                 size);
}

QRect NoticeMotion::collapsed(const QRect& full) const {
    switch (edge) {
    case TaskbarEdge::Left:
        return QRect(full.left(), full.top(), 1, full.height());
    case TaskbarEdge::Top:
        return QRect(full.left(), full.top(), full.width(), 1);
    case TaskbarEdge::Right:
        return QRect(full.left() + full.width() - 1, full.top(), 1, full.height());
    case TaskbarEdge::None:
    case TaskbarEdge::Bottom:
        break;
    }
    return QRect(full.left(), full.top() + full.height() - 1, full.width(), 1);
}

// Right and bottom notices grow by moving their left or top edge, so the far edge stays put. A
// bottom notice 121 high with step 20 goes 1, 21, 41, 61, 81, 101, then full.
QRect NoticeMotion::slideIn(const QRect& current, const QRect& full) const {
    const bool sideways = edge == TaskbarEdge::Left || edge == TaskbarEdge::Right;
    const int grown = (sideways ? current.width() : current.height()) + step;
    if (grown >= (sideways ? full.width() : full.height()))
        return full;
    QRect next = current;
    switch (edge) {
    case TaskbarEdge::Left:
        next.setWidth(grown);
        break;
    case TaskbarEdge::Top:
        next.setHeight(grown);
        break;
    case TaskbarEdge::Right:
        next.setLeft(current.left() - step);
        break;
    case TaskbarEdge::None:
    case TaskbarEdge::Bottom:
        next.setTop(current.top() - step);
        break;
    }
    return next;
}

// Shrinks the edge slideIn grew; 121 high with step 20 goes 101 down to 1, then nothing.
std::optional<QRect> NoticeMotion::slideOut(const QRect& current) const {
    const bool sideways = edge == TaskbarEdge::Left || edge == TaskbarEdge::Right;
    if ((sideways ? current.width() : current.height()) - step <= 0)
        return std::nullopt;
    QRect next = current;
    switch (edge) {
    case TaskbarEdge::Left:
        next.setWidth(current.width() - step);
        break;
    case TaskbarEdge::Top:
        next.setHeight(current.height() - step);
        break;
    case TaskbarEdge::Right:
        next.setLeft(current.left() + step);
        break;
    case TaskbarEdge::None:
    case TaskbarEdge::Bottom:
        next.setTop(current.top() + step);
        break;
    }
    return next;
}

// A length of 0 or less gives c1 and avoids dividing by zero. Red 153 to 255 at position 50 of 100
// gives 153 + 102 × 50 / 100 = 204.
QColor GradientColour(const QColor& c1, const QColor& c2, int position, int length) {
    if (length <= 0)
        return c1;
    const auto channel = [&](int from, int to) {
        return int(std::lround(from + double(to - from) * position / length));
    };
    return QColor(channel(c1.red(), c2.red()), channel(c1.green(), c2.green()),
                  channel(c1.blue(), c2.blue()));
}

} // namespace tavrel::ui
