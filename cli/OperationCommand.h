#pragma once

#include <QStringList>

namespace tavrel::cli {

// The terminal commands: `sync-time` and `init` over the chosen terminals as one batch,
// `open-door`, `clear-admins` and `info` for each chosen terminal in turn; the record
// commands `download`, `clear-records` and `write-back` as batches and `test-read` on one
// terminal. Returns the exit status, or -1 when `command` is not one of them.
int RunOperationCommand(const QString& command, const QStringList& arguments);

} // namespace tavrel::cli
