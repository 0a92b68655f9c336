/*
 * Takes a terminal by writing its row in the shared SQLite file inside an immediate transaction,
 * and frees it by deleting that row. take opens the connection on its first call and keeps it. It
 * then has claim read the terminal's row and write this program's row over it, and on success it
 * remembers the row and starts its renewal. release stops the renewal before deleting, and matches
 * the row by token so that a row another program has written since is left alone. The destructor
 * releases whatever is still held.
 */
#include "SqliteLease.h"

#include "LeaseLogging.h"
#include "LeaseOwner.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::lease {
namespace {

// Ends the transaction unless committed, so a failed statement never leaves the file locked.
class ImmediateTransaction {
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so another program's claim stops here
    // instead of reading the row between this read and write; on failure active stays false and
    // the error is kept.
    explicit ImmediateTransaction(QSqlDatabase db) : m_db(std::move(db)) {
        QSqlQuery begin(m_db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_error = begin.lastError().text();
    }
    // Every early return of claim passes through here while active, rolling back the read and any
    // write made so far.
    ~ImmediateTransaction() {
        if (m_active)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;

    bool active() const { return m_active; }
    const QString& error() const { return m_error; }
    bool commit() {
        QSqlQuery commit(m_db);
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            m_error = commit.lastError().text();
            return false;
        }
        // A failed commit keeps active true, so the destructor still rolls back; only a committed
        // transaction has nothing left to end.
        m_active = false;
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

// outcome keeps its default, Failed, so the caller reads the error.
LeaseAttempt Failure(const QString& error) {
    LeaseAttempt attempt;
    attempt.error = error;
    return attempt;
}

} // namespace

SqliteLease::SqliteLease(app::DatabaseLocation location, Timing timing)
    : m_location(std::move(location)), m_timing(timing) {}

SqliteLease::~SqliteLease() {
    release();
}

LeaseAttempt SqliteLease::take(qint64 serial) {
    // One row at a time: a second take before release fails without touching the database.
    if (m_held)
        return Failure(QStringLiteral("a terminal is held already"));
    // Opened on the first take and kept for every later take and for release.
    if (!m_connection) {
        auto opened = app::OpenDatabase(m_location);
        if (!opened.ok())
            return Failure(opened.error);
        m_connection = std::move(opened.connection);
    }
    // A fresh token per take lets release delete this take's row and no later one.
    const LeaseRenewal::Row row{QString::number(serial), NewLeaseToken()};
    LeaseAttempt attempt = claim(row);
    // Only a taken terminal gets renewals; a refusal by a live holder is returned unlogged, while
    // a failure is logged.
    if (attempt.taken()) {
        m_held = row;
        m_renewal = std::make_unique<LeaseRenewal>(m_location, row, m_timing.span, m_timing.every);
    } else if (attempt.outcome == LeaseAttempt::Outcome::Failed) {
        qCWarning(lcLease) << "terminal" << serial << "not leased:" << attempt.error;
    }
    return attempt;
}

// The row of a holder whose time has run out, or of a program of this computer that has ended,
// is taken over; any other holder's row refuses.
LeaseAttempt SqliteLease::claim(const LeaseRenewal::Row& row) {
    const QSqlDatabase db = m_connection->database();
    ImmediateTransaction transaction(db);
    if (!transaction.active())
        return Failure(transaction.error());
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT Host, Pid, Expires FROM TerminalLease WHERE Clientid = ?"));
    query.addBindValue(row.clientid);
    if (!query.exec())
        return Failure(query.lastError().text());
    // No row at all, or a row whose Expires has passed, counts as free and falls through to the
    // write.
    if (query.next() && query.value(2).toLongLong() > LeaseClock()) {
        const LeaseHolder holder{query.value(0).toString(), query.value(1).toLongLong()};
        // A holder whose process may still run refuses; one of this computer known to have ended
        // is taken over, with a note in the log.
        if (MayBeRunning(holder)) {
            LeaseAttempt held;
            held.outcome = LeaseAttempt::Outcome::Held;
            held.holder = holder;
            return held;
        }
        qCInfo(lcLease) << "terminal" << row.clientid << "was held by program" << holder.pid
                        << "of this computer, which has ended";
    }
    // Ends the SELECT so the same query object can be prepared for the write.
    query.finish();
    const LeaseHolder self = ThisProgram();
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO TerminalLease "
                                 "(Clientid, Host, Pid, Token, Expires) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(row.clientid);
    query.addBindValue(self.host);
    query.addBindValue(self.pid);
    query.addBindValue(row.token);
    // Expires is the clock now plus the span in milliseconds: with the default 20 s span, 20000
    // past now.
    query.addBindValue(LeaseClock() + qint64(m_timing.span.count()));
    if (!query.exec())
        return Failure(query.lastError().text());
    if (!transaction.commit())
        return Failure(transaction.error());
    LeaseAttempt taken;
    taken.outcome = LeaseAttempt::Outcome::Taken;
    return taken;
}

void SqliteLease::release() {
    // The renewals end first, so none can bring the row back.
    m_renewal.reset();
    if (!m_held)
        return;
    // m_held is cleared before the delete, so a failed delete still leaves this lease free to take
    // again while the row runs out by itself.
    const LeaseRenewal::Row row = *m_held;
    m_held.reset();
    QSqlQuery query(m_connection->database());
    // The token makes the delete miss a row another program wrote after this one ran out; no row
    // affected then means this take's row was already gone.
    query.prepare(QStringLiteral("DELETE FROM TerminalLease WHERE Clientid = ? AND Token = ?"));
    query.addBindValue(row.clientid);
    query.addBindValue(row.token);
    if (!query.exec())
        qCWarning(lcLease) << "the lease of terminal" << row.clientid
                           << "was not released; it runs out by itself:"
                           << query.lastError().text();
    else if (query.numRowsAffected() != 1)
        qCWarning(lcLease) << "the lease of terminal" << row.clientid
                           << "had run out before its release";
}

} // namespace tavrel::lease
