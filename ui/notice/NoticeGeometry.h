#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <optional>

namespace tavrel::ui {

// The screen side the taskbar (or the desktop's panel) sits on; None when the work area is
// the whole screen and nothing tells.
enum class TaskbarEdge { None, Left, Top, Right, Bottom };

// The strip of `screen` that `workArea` leaves out, in coordinates relative to the screen's
// top-left corner; nothing when the work area covers the screen. With strips on several sides
// the widest one is the taskbar.
std::optional<QRect> TaskbarRect(const QRect& screen, const QRect& workArea);

// The side a taskbar rectangle (relative to its screen) stands for: at the screen's corner,
// the left edge when it is taller than wide and the top edge when wider than tall; elsewhere
// the bottom edge when its left is less than its top, else the right edge.
TaskbarEdge EdgeOfTaskbar(const QRect& taskbar);

// `TaskbarEdge` of a screen from its whole geometry and its available geometry.
TaskbarEdge TaskbarEdgeOf(const QRect& screen, const QRect& workArea);

// Where notices go and how they move, for one taskbar edge. An unknown edge is taken as the
// bottom one, the common desktop, so that a notice always shows and always slides.
struct NoticeMotion {
    TaskbarEdge edge = TaskbarEdge::Bottom;
    QRect workArea;
    int startX = 16; // `PopupStartX`: from the side of the work area
    int startY = 2;  // `PopupStartY`: from its top or bottom
    int step = 20;   // `ScrollSpeed`: pixels per animation tick

    NoticeMotion(TaskbarEdge taskbar, QRect area, int x, int y, int pixels);

    // Whether a notice `height` high still fits above (or below) `stackOffset` pixels of
    // notices already shown.
    bool fits(int height, int stackOffset) const;
    // The notice's full-size rectangle, `stackOffset` pixels away from the corner by the
    // taskbar.
    QRect fullRect(QSize size, int stackOffset) const;
    // The 1-pixel start of the slide: the side of `full` that the notice grows away from.
    QRect collapsed(const QRect& full) const;
    // One tick of sliding in; `full` once the next step would reach or pass it.
    QRect slideIn(const QRect& current, const QRect& full) const;
    // One tick of sliding out; nothing when the next step would leave no pixel: the notice
    // closes then.
    std::optional<QRect> slideOut(const QRect& current) const;
};

// The background colour at `position` of a gradient `length` pixels long: each channel
// c1 + (c2 − c1) × position / length, rounded.
QColor GradientColour(const QColor& c1, const QColor& c2, int position, int length);

} // namespace tavrel::ui
