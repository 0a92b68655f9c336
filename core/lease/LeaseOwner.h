#pragma once

#include "TerminalLease.h"

#include <QString>

namespace tavrel::lease {

// This program as a lease holder: the computer's name and the process id.
LeaseHolder ThisProgram();

// False only when `holder` is a program of this computer that is no longer running: its lease
// is over at once, without waiting for it to run out. A holder on another computer, or one
// that cannot be checked here, may be running.
bool MayBeRunning(const LeaseHolder& holder);

// A random text that tells one take of a terminal from every other, also from an earlier take
// by the same process, so that a late renewal or release never touches a later holder's row.
QString NewLeaseToken();

} // namespace tavrel::lease
