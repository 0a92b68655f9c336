#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `fleet [--json] [--stale HOURS]`: every terminal's health, most trouble first; and
// `fleet capacity`: the memory capacity a terminal is judged against.
const Command& FleetCommand();

} // namespace tavrel::cli
