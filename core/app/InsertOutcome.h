#pragma once

#include "DatabaseLocation.h"

#include <QSqlError>

namespace tavrel::app {

// What became of one insert. Only Duplicate may be dropped silently: Failed means the row
// is not stored (lost connection, full disk, read-only file, missing table...).
enum class InsertOutcome { Inserted, Duplicate, Failed };

// Tells a unique-index or primary-key refusal from every other error of an insert. Only the
// driver's native code counts, never the message text (it is translated on some servers).
InsertOutcome ClassifyInsertError(const QSqlError& error, SqlDialect dialect);

} // namespace tavrel::app
