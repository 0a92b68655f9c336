/*
 * Finds a request's handler by its command code, and builds the one shared table that holds every
 * command group.
 */
#include "CommandTable.h"

namespace tavrel::sim {

HandlerResult CommandTable::dispatch(SimTerminalState& state,
                                     const protocol::Request& request) const {
    const auto found = m_handlers.find(request.command);
    if (found == m_handlers.end())
        return {kStatusUnsupported, {}};
    return found->second(state, request);
}

const CommandTable& DefaultCommandTable() {
    // A function-local static is initialised once, on first call, and C++ makes that thread-safe;
    // a later add() for the same code overwrites the earlier handler.
    static const CommandTable table = [] {
        CommandTable built;
        AddClockCommands(built);
        AddControlCommands(built);
        AddCountCommands(built);
        AddInfoCommands(built);
        AddRecordCommands(built);
        AddUserCommands(built);
        AddSettingsCommands(built);
        AddMessageCommands(built);
        return built;
    }();
    return table;
}

} // namespace tavrel::sim
