#pragma once

#include "TerminalRecord.h"

#include <QString>

namespace tavrel::app {

// Sub-item positions of a terminal list item; the runner, the information commands and the
// list itself read them by these numbers.
enum TerminalSubItem {
    SubItemNumber = 0,
    SubItemName = 1,
    SubItemSerial = 2,
    SubItemLinkMode = 3,
    SubItemAddress = 4,
    SubItemReached = 5,
    SubItemBaudrate = 6,
    SubItemRecStatus = 7,
    SubItemFloor = 8,
    SubItemModel = 9,
    SubItemFirmware = 10,
    SubItemCount = 11,
};

// A terminal as the terminal list shows it: the stored row plus what this session learnt
// (checked for batch commands, reached by the last command, model and firmware caches).
struct TerminalItem {
    TerminalRecord record;
    bool checked = true;
    bool reached = false;
    QString model;    // empty until read from the terminal
    QString firmware; // empty until read from the terminal

    // Number + "[" + name + "]": the label of every result line.
    QString label() const;
    QString subItem(int position) const;
    // Image index: 0 reached, 1 not reached.
    int imageIndex() const { return reached ? 0 : 1; }

    friend bool operator==(const TerminalItem&, const TerminalItem&) = default;
};

// The item of a row as the list is (re)built: checked, caches empty.
TerminalItem TerminalItemFromRecord(const TerminalRecord& record, bool reached);

// The list's hint for one terminal: number, name, serial number, link and state, one per line.
QString TerminalDetailsHint(const TerminalItem& item);

} // namespace tavrel::app
