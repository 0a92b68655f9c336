#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `shift add|change|delete|list|assign|unassign`: the shifts of the time card and who works
// them.
const Command& ShiftCommand();

} // namespace tavrel::cli
