#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `exchange`: sends one command to one terminal and prints the reply frame in hex, for field
// engineers checking a line or a terminal by hand.
const Command& ExchangeCommand();

} // namespace tavrel::cli
