#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `dept add|rename|delete|move|list`: the department tree and moving persons between
// departments, with the desktop program's rules and messages.
const Command& DeptCommand();

} // namespace tavrel::cli
