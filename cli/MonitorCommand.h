#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `monitor`: real-time monitoring without a window; each record new to the database as one
// line, or one JSON object per line, until Ctrl-C or SIGTERM.
const Command& MonitorCommand();

} // namespace tavrel::cli
