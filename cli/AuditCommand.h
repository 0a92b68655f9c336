#pragma once

#include "CommandOptions.h"

namespace tavrel::cli {

// `audit [--from DATE] [--to DATE] [--json]`: the audit trail, oldest first;
// `audit --verify`: checks its hash chain.
const Command& AuditCommand();

} // namespace tavrel::cli
