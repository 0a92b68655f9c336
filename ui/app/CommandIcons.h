#pragma once

#include <QIcon>
#include <QString>

namespace tavrel::ui {

// The icon of a command (a ribbon button, a menu entry), by the command's name: the desktop's
// icon theme where it has a fitting icon, else the program's own line icon, so that a system
// without a theme (and Windows) shows the same set. Null for a name without an icon.
QIcon CommandIcon(const QString& name);

} // namespace tavrel::ui
