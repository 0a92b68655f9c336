#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `terminal add|change|delete|list`: the terminal registry, with the desktop program's rules
// and messages.
const Command& TerminalCommand();

} // namespace tavrel::cli
