#pragma once

#include "SchemaScripts.h"

#include <QSqlDatabase>
#include <QString>

namespace tavrel::app {

// Gives an SQLite `Checkinout` the auto-numbered `Logid` by rebuilding the table from its own
// definition, so that every column, default, constraint, index and trigger an older program
// or an administrator gave it stays. Old rows are stored as records are stored now: empty or
// missing `WorkType`, `AttFlag` and `Checked` as 0, text times as "yyyy-MM-dd HH:mm:ss" (a
// fraction of a second dropped), and of rows for one person at one second only the first is
// kept; the others are counted. `uniqueIndex` is the statement of the duplicate test's index,
// made once the duplicates are gone. Runs inside the caller's transaction: on an error the
// caller rolls back and the table is as it was.
StepOutcome RebuildCheckinoutWithLogid(const QSqlDatabase& db, const QString& uniqueIndex);

} // namespace tavrel::app
