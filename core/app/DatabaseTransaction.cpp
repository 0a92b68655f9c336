#include "DatabaseTransaction.h"

#include "DatabaseLogging.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::app {

namespace {

// SQLite begins a plain transaction as a reader and takes the write lock at its first write.
// When another connection has committed in between (the engine's health and audit rows while
// the window stores what a terminal sent), that write fails at once with "database is locked",
// without the busy time-out ever applying. Taking the write lock at the start makes the
// transaction wait its turn instead.
bool Begin(QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE"))
        return db.transaction();
    QSqlQuery begin(db);
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

} // namespace

DatabaseTransaction::DatabaseTransaction(QSqlDatabase db)
    : m_db(std::move(db)), m_active(Begin(m_db)) {
    if (!m_active)
        qCWarning(lcDb) << "cannot begin a transaction:" << m_db.lastError().text();
}

DatabaseTransaction::~DatabaseTransaction() {
    rollback();
}

bool DatabaseTransaction::commit() {
    if (!m_active)
        return false;
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    qCWarning(lcDb) << "commit failed:" << m_db.lastError().text();
    rollback();
    return false;
}

void DatabaseTransaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_db.rollback())
        qCWarning(lcDb) << "rollback failed:" << m_db.lastError().text();
}

} // namespace tavrel::app
