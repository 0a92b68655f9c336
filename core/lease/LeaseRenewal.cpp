/*
 * Renews a lease row from a background thread. The constructor starts the thread, run wakes every
 * interval and moves Expires forward, and the destructor sets the stop flag, wakes the thread and
 * joins it. The WHERE clause matches both clientid and token, so a renewal touches only this
 * take's row.
 */
#include "LeaseRenewal.h"

#include "LeaseLogging.h"
#include "app/DatabaseConnection.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace tavrel::lease {

qint64 LeaseClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

bool ExtendLeaseRow(const QSqlDatabase& db, const LeaseRenewal::Row& row,
                    std::chrono::milliseconds span) {
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("UPDATE TerminalLease SET Expires = ? WHERE Clientid = ? AND Token = ?"));
    // Now at 1,000,000 ms with a span of 30,000 ms stores 1,030,000.
    query.addBindValue(LeaseClock() + qint64(span.count()));
    query.addBindValue(row.clientid);
    query.addBindValue(row.token);
    if (!query.exec()) {
        qCWarning(lcLease) << "the lease of terminal" << row.clientid
                           << "was not renewed:" << query.lastError().text();
        return false;
    }
    // Zero rows means the client id and token no longer match, so the row belongs to another take.
    if (query.numRowsAffected() != 1) {
        qCWarning(lcLease) << "the lease of terminal" << row.clientid << "ran out during the turn";
        return false;
    }
    return true;
}

LeaseRenewal::LeaseRenewal(app::DatabaseLocation location, Row row, std::chrono::milliseconds span,
                           std::chrono::milliseconds every)
    : m_location(std::move(location)), m_row(std::move(row)), m_span(span), m_every(every),
      m_thread([this] { run(); }) {}

LeaseRenewal::~LeaseRenewal() {
    {
        // The flag is set under the mutex, so the wait predicate cannot miss it between its check
        // and its sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LeaseRenewal::run() {
    // Opened at the first renewal: most turns end before one is due.
    std::unique_ptr<app::DatabaseConnection> connection;
    std::unique_lock lock(m_mutex);
    // A timeout returns false and leads to a renewal, and a stop returns true and ends the loop,
    // so the first renewal comes one full interval after the start.
    while (!m_wake.wait_for(lock, m_every, [this] { return m_stop; })) {
        // The mutex is free during the database work, so the destructor can set the flag
        // meanwhile; the flag is seen at the next wait.
        lock.unlock();
        if (!connection) {
            auto opened = app::OpenDatabase(m_location);
            if (!opened.ok())
                qCWarning(lcLease) << "no connection to renew the terminal lease:" << opened.error;
            // When the open fails, connection stays empty and the next pass tries to open one
            // again.
            connection = std::move(opened.connection);
        }
        // A renewal that fails is tried again at the next interval, while the row still runs.
        if (connection)
            ExtendLeaseRow(connection->database(), m_row, m_span);
        lock.lock();
    }
}

} // namespace tavrel::lease
