#pragma once

#include "CommandOptions.h"
#include "TerminalRun.h"
#include "engine/RecordHandlers.h"

#include <memory>

namespace tavrel::cli {

// What a command that downloads records until it is stopped (monitor, schedule) runs with:
// the terminal run (lock, database, terminal list, runner) and record storage over its
// database with the program's status table and `AutoDelRec`.
struct BackgroundRun {
    std::unique_ptr<TerminalRun> terminals;
    std::unique_ptr<engine::RecordRun> records;

    const app::DatabaseConnection& database() const { return *terminals->context().database; }
};

// Nothing, with the exit status in *exitCode, when any of it cannot be had.
std::optional<BackgroundRun> OpenBackgroundRun(const ParsedOptions& options, int* exitCode);

} // namespace tavrel::cli
