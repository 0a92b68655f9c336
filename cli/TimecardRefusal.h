#pragma once

#include "CommandOptions.h"
#include "timecard/StoreResult.h"

namespace tavrel::cli {

// The exit of a time card change that did not land: an entry the database does not know, or
// that it holds already, is refused with the reason (exit 2); a database failure is exit 1.
// `what` names the thing: "shift", "holiday".
int StoreRefused(const ParsedOptions& options, const timecard::StoreResult& result,
                 const QString& what);

} // namespace tavrel::cli
