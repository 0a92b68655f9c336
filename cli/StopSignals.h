#pragma once

#include "engine/OperationRunner.h"

#include <chrono>

namespace tavrel::cli {

// Ctrl-C and SIGTERM for a command that runs until it is told to end (monitor, schedule):
// while an object of this class lives, either signal only asks the command to end, and,
// when a runner is given, stops its operation between terminals as the stop button does.
// The default handling comes back when it goes.
class StopSignals {
public:
    explicit StopSignals(engine::OperationRunner* runner = nullptr);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool requested() const;
    // Waits `duration`, or less when the end is asked for meanwhile; false then.
    bool sleep(std::chrono::milliseconds duration) const;
};

} // namespace tavrel::cli
