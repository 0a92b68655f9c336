#pragma once

#include "SimTerminalState.h"
#include "protocol/Frame.h"

#include <QByteArray>
#include <cstdint>
#include <map>

namespace tavrel::sim {

inline constexpr std::uint8_t kStatusSuccess = 0x00;
inline constexpr std::uint8_t kStatusRefused = 0x01;
// A user write of which only some records were kept (a mask follows), and a template read
// for a finger that is not enrolled.
inline constexpr std::uint8_t kStatusPartlyStored = 0x02;
inline constexpr std::uint8_t kStatusNoTemplate = 0x02;
// A terminal answers a command it does not know with this status rather than staying
// silent, so that a field engineer sees "unsupported" at once instead of a time-out.
inline constexpr std::uint8_t kStatusUnsupported = 0xFF;

struct HandlerResult {
    std::uint8_t status = kStatusSuccess;
    QByteArray data;
};

using CommandHandler = HandlerResult (*)(SimTerminalState&, const protocol::Request&);

// Command code -> handler. Each group of commands lives in its own file under commands/
// and registers itself in DefaultCommandTable(); a new command is one handler plus one
// add() call in its group.
class CommandTable {
public:
    void add(std::uint8_t command, CommandHandler handler) { m_handlers[command] = handler; }
    bool handles(std::uint8_t command) const { return m_handlers.contains(command); }

    // Runs the command's handler; unknown commands get kStatusUnsupported and no data.
    HandlerResult dispatch(SimTerminalState& state, const protocol::Request& request) const;

private:
    std::map<std::uint8_t, CommandHandler> m_handlers;
};

const CommandTable& DefaultCommandTable();

// The groups; each adds its commands to the table.
void AddClockCommands(CommandTable& table);
void AddControlCommands(CommandTable& table);
void AddCountCommands(CommandTable& table);
void AddInfoCommands(CommandTable& table);
void AddRecordCommands(CommandTable& table);
void AddUserCommands(CommandTable& table);
void AddSettingsCommands(CommandTable& table);
void AddMessageCommands(CommandTable& table);

} // namespace tavrel::sim
