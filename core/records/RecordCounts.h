#pragma once

#include "protocol/RecordCountsPayload.h"
#include "terminal/TerminalSession.h"

#include <optional>

namespace tavrel::records {

// Asks the terminal for its six counts; "Msg119" on failure.
std::optional<protocol::RecordCounts> ReadRecordCounts(terminal::TerminalSession& session);

} // namespace tavrel::records
