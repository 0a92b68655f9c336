#pragma once

#include "TerminalLease.h"

#include <QString>

namespace tavrel::lease {

// This program as a lease holder: the computer's name and the process id.
LeaseHolder ThisProgram();

// A random text that tells one take of a terminal from every other, also from an earlier take
// by the same process, so that a late renewal or release never touches a later holder's row.
QString NewLeaseToken();

} // namespace tavrel::lease
