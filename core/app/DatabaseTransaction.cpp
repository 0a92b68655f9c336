#include "DatabaseTransaction.h"

#include "DatabaseLogging.h"

#include <QSqlError>

namespace tavrel::app {

DatabaseTransaction::DatabaseTransaction(QSqlDatabase db)
    : m_db(std::move(db)), m_active(m_db.transaction()) {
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
