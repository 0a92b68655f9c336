/*
 * Gives the terminal state a clock kept as an offset from the PC clock, a record time encoding
 * chosen by firmware, a data wipe and a bounded command log.
 */
#include "SimTerminalState.h"

#include "SimRecords.h"
#include "terminal/TerminalCapabilities.h"

namespace tavrel::sim {

QDateTime SimTerminalState::clock() const {
    return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
}

void SimTerminalState::setClock(const QDateTime& terminalTime) {
    // Setting the terminal one hour ahead stores 3600000, and clock() then returns the PC time
    // plus one hour.
    clockOffsetMs = QDateTime::currentDateTime().msecsTo(terminalTime);
}

protocol::RecordTimeEncoding SimTerminalState::recordTimeEncoding() const {
    return terminal::SecondsTimestamps(firmware) ? protocol::RecordTimeEncoding::Seconds
                                                 : protocol::RecordTimeEncoding::Legacy;
}

void SimTerminalState::eraseStoredData() {
    counts = {};
    ClearRecords(*this);
    userList = SimUserList{};
}

void SimTerminalState::logCommand(const protocol::Request& request) {
    if (receivedCommands.size() >= kMaxLoggedCommands)
        receivedCommands.removeFirst();
    receivedCommands.append(request);
}

} // namespace tavrel::sim
