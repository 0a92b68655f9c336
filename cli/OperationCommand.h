#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// The terminal commands: `sync-time` and `init` over the chosen terminals as one batch,
// `open-door`, `clear-admins` and `info` for each chosen terminal in turn; the record
// commands `download`, `clear-records` and `write-back` as batches and `test-read` on one
// terminal.
std::vector<Command> OperationCommands();

} // namespace tavrel::cli
