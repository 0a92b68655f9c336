#include "SimTerminalState.h"

namespace tavrel::sim {

QDateTime SimTerminalState::clock() const {
    return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
}

void SimTerminalState::setClock(const QDateTime& terminalTime) {
    clockOffsetMs = QDateTime::currentDateTime().msecsTo(terminalTime);
}

void SimTerminalState::eraseStoredData() {
    counts = {};
}

void SimTerminalState::logCommand(const protocol::Request& request) {
    if (receivedCommands.size() >= kMaxLoggedCommands)
        receivedCommands.removeFirst();
    receivedCommands.append(request);
}

} // namespace tavrel::sim
