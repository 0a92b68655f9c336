#pragma once

#include <QSqlDatabase>

namespace tavrel::app {

// An explicit transaction that rolls back unless committed, so that an early return or a
// failed statement never leaves half a block stored or a write lock held.
class DatabaseTransaction {
public:
    explicit DatabaseTransaction(QSqlDatabase db);
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;

    bool active() const { return m_active; }
    // False when the transaction was not active or the commit failed (then it is rolled back).
    bool commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_active;
};

} // namespace tavrel::app
