#pragma once

#include "TerminalSession.h"

namespace tavrel::terminal {

// One-shot commands. Each writes exactly one result line and returns whether the terminal
// carried the command out; a failed exchange and a refused reply give the same line.

// Sets the terminal's clock to the PC's local time, taken when the frame is built.
bool SetTerminalClock(TerminalSession& session);
bool InitialiseTerminal(TerminalSession& session);
bool OpenDoor(TerminalSession& session);
bool ClearAdministrators(TerminalSession& session);

} // namespace tavrel::terminal
