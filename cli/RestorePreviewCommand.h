#pragma once

#include "TerminalRun.h"
#include "personnel/UserJob.h"

namespace tavrel::cli {

// `users restore --dry-run`: reads the users of each chosen terminal and prints, one line per
// person, what a restore would do, tab-separated: terminal number, personnel number, "add",
// "change", "leave" or "not-sent", and the changed values and the template files the restore
// would skip as unreadable (comma-separated), or the reason a person is not sent; then the
// terminal users the restore does not send, as "unpaired" (the database knows them) or
// "unknown". Writes nothing anywhere and asks nothing.
int RunRestorePreview(TerminalRun& run, const personnel::UserJob& job);

} // namespace tavrel::cli
