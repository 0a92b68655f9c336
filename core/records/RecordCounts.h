#pragma once

#include "protocol/RecordCountsPayload.h"
#include "terminal/TerminalSession.h"

#include <optional>

namespace tavrel::records {

// Asks the terminal for its six counts; "Msg119" on failure, unless `quiet` (real-time
// monitoring polls without filling the information pane).
std::optional<protocol::RecordCounts> ReadRecordCounts(terminal::TerminalSession& session,
                                                       bool quiet = false);

} // namespace tavrel::records
