#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `schedule`: the scheduled downloads of `BasePara` without a window, until Ctrl-C or SIGTERM.
const Command& ScheduleCommand();

} // namespace tavrel::cli
