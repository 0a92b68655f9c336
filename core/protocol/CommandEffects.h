#pragma once

#include "CommandCodes.h"

namespace tavrel::protocol {

// Whether a command changes what a terminal holds or does (its settings, clock, users,
// templates, records, messages, or a door it opens). Only the reads of the catalogue leave a
// terminal as it was; a code the catalogue does not know may change anything.
constexpr bool ChangesTerminal(std::uint8_t command) {
    switch (command) {
    case Command::ReadTerminalInfo:
    case Command::ReadParameterBlock2:
    case Command::ProbePort:
    case Command::ReadNetworkParameters:
    case Command::ReadRecordCounts:
    case Command::ReadRecords:
    case Command::ReadUsers27:
    case Command::ReadTemplate:
    case Command::ReadModel:
    case Command::ReadMessage:
    case Command::ReadMessageIndex:
    case Command::ReadStatusList:
    case Command::ReadUsers30:
        return false;
    default:
        return true;
    }
}

} // namespace tavrel::protocol
