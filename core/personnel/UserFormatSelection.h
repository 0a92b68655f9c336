#pragma once

#include "UserRecord.h"
#include "terminal/TerminalSession.h"

#include <optional>

namespace tavrel::personnel {

// The user format of the current terminal, from its model and, when the model does not decide,
// its firmware version, both read once per list load. Nothing when a read failed; the read
// has written its line.
std::optional<UserFormat> SelectUserFormat(terminal::TerminalSession& session);

} // namespace tavrel::personnel
