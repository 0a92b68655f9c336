/*
 * Makes earlier commits durable by running a transaction that rewrites the user version with its
 * own value while the connection is at synchronous=FULL, then sets it back to NORMAL.
 * RunStorageStatement is the shared runner that logs any statement that fails.
 */
#include "SqliteDurability.h"

#include "RecordLogging.h"
#include "app/DatabaseTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::records {
namespace {

const QString kSynchronousFull = QStringLiteral("PRAGMA synchronous=FULL");
const QString kSynchronousNormal = QStringLiteral("PRAGMA synchronous=NORMAL");
const QString kUserVersion = QStringLiteral("PRAGMA user_version");

// One write transaction that is sure to write a page: the database's user version set to
// what it is.
bool SyncedCommit(const QSqlDatabase& db) {
    app::DatabaseTransaction transaction(db);
    QSqlQuery query(db);
    if (!transaction.active() || !RunStorageStatement(query, kUserVersion) || !query.next())
        return false;
    const QString rewrite =
        kUserVersion + QStringLiteral("=") + QString::number(query.value(0).toLongLong());
    // Ends the read before the same query runs the write.
    query.finish();
    return RunStorageStatement(query, rewrite) && transaction.commit();
}

} // namespace

bool RunStorageStatement(QSqlQuery& query, const QString& statement) {
    if (query.exec(statement))
        return true;
    qCWarning(lcRecords) << statement << "failed:" << query.lastError().text();
    return false;
}

bool MakeSqliteDurable(const QSqlDatabase& db) {
    QSqlQuery pragma(db);
    if (!RunStorageStatement(pragma, kSynchronousFull))
        return false;
    const bool synced = SyncedCommit(db);
    // Runs even when the sync failed, so the connection does not stay at FULL; a failure here is
    // only logged.
    RunStorageStatement(pragma, kSynchronousNormal);
    if (!synced)
        qCWarning(lcRecords) << "stored records could not be made durable";
    return synced;
}

} // namespace tavrel::records
