/*
 * Handles the control commands: each ignores the request's data, changes the shared state or only
 * a counter in it, and replies with success and no data.
 */
#include "CommandTable.h"
#include "protocol/CommandCodes.h"

namespace tavrel::sim {
namespace {

HandlerResult initialise(SimTerminalState& state, const protocol::Request&) {
    state.eraseStoredData();
    ++state.initialisations;
    return {};
}

// Opening the door and clearing administrators change nothing but their counters, which the
// simulator's state accessor exposes.
HandlerResult openDoor(SimTerminalState& state, const protocol::Request&) {
    ++state.doorOpenings;
    return {};
}

HandlerResult clearAdministrators(SimTerminalState& state, const protocol::Request&) {
    ++state.administratorClearings;
    return {};
}

} // namespace

void AddControlCommands(CommandTable& table) {
    table.add(protocol::Command::InitialiseTerminal, initialise);
    table.add(protocol::Command::OpenDoor, openDoor);
    table.add(protocol::Command::ClearAdministrators, clearAdministrators);
}

} // namespace tavrel::sim
