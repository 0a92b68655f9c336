#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `schedule`: the scheduled downloads of `BasePara` without a window, until Ctrl-C or SIGTERM;
// `schedule show` and `schedule set` read and change the times for a server without a window.
const Command& ScheduleCommand();

// `schedule show`, `schedule set`.
std::vector<Command> ScheduleSettingCommands();

} // namespace tavrel::cli
