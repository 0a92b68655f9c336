#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace tavrel::records {

// Runs one statement of record storage; a failure is logged with the statement.
bool RunStorageStatement(QSqlQuery& query, const QString& statement);

// Puts every commit made so far to the SQLite file on disk, whichever connection made it:
// one write transaction committed at synchronous=FULL that always writes a page, so the
// write-ahead log really is synced even when nothing changed since the last sync. The
// connection goes back to synchronous=NORMAL afterwards. False when that cannot be done.
bool MakeSqliteDurable(const QSqlDatabase& db);

} // namespace tavrel::records
