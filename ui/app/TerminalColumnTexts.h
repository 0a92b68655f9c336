#pragma once

#include "app/TerminalItem.h"

#include <QString>

namespace tavrel::ui {

// What a sub-item of the terminal list means, as its column shows it: the link ("USB", "TCP",
// "RS485 on COM3" in the active language), the baud rate the link runs at, the floor by its
// name in the tree, and the stored text
// for every other column. The item keeps the stored codes; only the list shows these.
QString ShownSubItem(const app::TerminalItem& item, int subItem);

// A floor (0 to 4) as the terminal tree names it: "第1组" to "第5组" in the built-in texts.
QString FloorText(int floorId);

} // namespace tavrel::ui
