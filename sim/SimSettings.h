#pragma once

#include "settings/BellSchedule.h"
#include "settings/DoorAccess.h"
#include "settings/StatusList.h"
#include "settings/TerminalMessages.h"

#include <QByteArray>
#include <array>
#include <map>
#include <optional>

namespace tavrel::sim {

// The settings a simulated terminal keeps besides its first parameter block (which the
// information read carries). Writes change them, reads report them, so a write followed by
// a read shows what was written.
struct SimSettings {
    // Precision "good", Wiegand 26 with area 0, template update on, lock delay 5 s, record
    // alarm 1000, repeat interval 5 minutes.
    QByteArray parameterBlock2 = QByteArray::fromHex("010000000001000500"
                                                     "03e805");
    // 192.168.1.201/24, gateway 192.168.1.1, no server, port 5010; the MAC is the terminal's
    // own and never changes.
    QByteArray network = QByteArray::fromHex("c0a801c9"
                                             "ffffff00"
                                             "001761000000"
                                             "c0a80101"
                                             "00000000"
                                             "00"
                                             "1392"
                                             "00"
                                             "00");
    std::array<settings::BellEntry, settings::kBellSlotCount> bells{};
    std::map<int, settings::DoorTimeZone> doorZones;
    std::map<int, settings::DoorGroup> doorGroups;
    QByteArray statusList = QByteArray(settings::kStatusListSize, '\0');
    // Each used slot's message as it was added: header and 48 text bytes.
    std::array<std::optional<QByteArray>, settings::kMessageSlotCount> messages{};

    // The MAC address of a terminal with this serial number, in the network block.
    void setMacFor(std::uint32_t serial);
};

} // namespace tavrel::sim
