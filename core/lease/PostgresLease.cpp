/*
 * Leases a terminal with a PostgreSQL session-level advisory lock, keyed by kLockClass and the
 * terminal's serial, over a connection of the lease's own. connect puts this program's pid and
 * host into the session's application_name. When a take finds the lock held, holderOf can then
 * find the holding session in pg_locks and turn its name back into a LeaseHolder. Only one key is
 * held at a time: take refuses while m_heldKey is set, and release clears it. A failed lock query
 * drops the connection, and the lock goes with it.
 */
#include "PostgresLease.h"

#include "LeaseLogging.h"
#include "LeaseOwner.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::lease {
namespace {

const QString kNamePrefix = QStringLiteral("tavrel");
// PostgreSQL keeps application names to 63 bytes.
constexpr int kMaxApplicationName = 63;

// "tavrel PID HOST"
QString ApplicationName(const LeaseHolder& holder) {
    // Pid 4321 on host "desk" gives "tavrel 4321 desk", cut to 63 characters.
    return (kNamePrefix + u' ' + QString::number(holder.pid) + u' ' + holder.host)
        .left(kMaxApplicationName);
}

std::optional<LeaseHolder> HolderFromName(const QString& name) {
    const QStringList parts = name.split(u' ');
    bool ok = false;
    if (parts.size() < 3 || parts[0] != kNamePrefix)
        return std::nullopt;
    const qint64 pid = parts[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The host may contain spaces, so every part after the pid is joined again: "tavrel 4321 my
    // desk" gives host "my desk".
    return LeaseHolder{parts.mid(2).join(u' '), pid};
}

} // namespace

qint32 AdvisoryKey(qint64 serial) {
    // The low 32 bits are kept and read as signed, so 0xFFFFFFFF gives -1 and 0x100000005 gives 5.
    return static_cast<qint32>(static_cast<quint32>(serial));
}

PostgresLease::PostgresLease(app::DatabaseLocation location) : m_location(std::move(location)) {}

PostgresLease::~PostgresLease() {
    release();
}

QString PostgresLease::connect() {
    // An open connection is reused. Otherwise the held key is cleared, because a lock on the old
    // session cannot be relied on.
    if (m_connection && m_connection->database().isOpen())
        return {};
    m_heldKey.reset();
    m_connection.reset();
    auto opened = app::OpenDatabase(m_location);
    if (!opened.ok())
        return opened.error;
    QSqlQuery name(opened.connection->database());
    // The false argument makes the setting last for the whole session, not just the current
    // transaction.
    name.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"));
    name.addBindValue(ApplicationName(ThisProgram()));
    if (!name.exec())
        return name.lastError().text();
    // The connection is kept only after it has been named, so every kept connection carries the
    // name holderOf looks for.
    m_connection = std::move(opened.connection);
    return {};
}

std::optional<bool> PostgresLease::tryLock(qint32 key, QString* error) {
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
    query.addBindValue(kLockClass);
    query.addBindValue(key);
    // An empty result means the query failed, which is different from false for a lock held
    // elsewhere.
    if (!query.exec() || !query.next()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toBool();
}

// The lock of a two-key advisory lock is listed with the keys as classid and objid and
// objsubid 2; the session that holds it names the program.
LeaseHolder PostgresLease::holderOf(qint32 key) {
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral(
        "SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND l.classid::bigint = ? AND l.objid::bigint = ?"));
    // The keys are bound through quint32 to match classid and objid, which are unsigned, so a key
    // of -1 is looked up as 4294967295.
    query.addBindValue(qint64(quint32(kLockClass)));
    query.addBindValue(qint64(quint32(key)));
    if (query.exec() && query.next()) {
        if (const auto holder = HolderFromName(query.value(0).toString()))
            return *holder;
        // A name that cannot be parsed becomes the host with pid 0, and MayBeRunning treats pid 0
        // as running.
        return {query.value(0).toString(), 0};
    }
    // With no row found, the holder is named generically.
    return {QStringLiteral("another program"), 0};
}

LeaseAttempt PostgresLease::take(qint64 serial) {
    LeaseAttempt attempt;
    if (m_heldKey) {
        attempt.error = QStringLiteral("a terminal is held already");
        return attempt;
    }
    const qint32 key = AdvisoryKey(serial);
    // A connection the server dropped since the last turn is opened again, once.
    for (int tries = 0; tries < 2; ++tries) {
        attempt.error = connect();
        if (!attempt.error.isEmpty())
            continue;
        const std::optional<bool> locked = tryLock(key, &attempt.error);
        if (!locked) {
            m_connection.reset();
            continue;
        }
        if (*locked) {
            m_heldKey = key;
            attempt.outcome = LeaseAttempt::Outcome::Taken;
        } else {
            attempt.outcome = LeaseAttempt::Outcome::Held;
            attempt.holder = holderOf(key);
        }
        return attempt;
    }
    qCWarning(lcLease) << "terminal" << serial << "not leased:" << attempt.error;
    return attempt;
}

void PostgresLease::release() {
    if (!m_heldKey)
        return;
    const qint32 key = *m_heldKey;
    // The key is cleared before the unlock, so a failed unlock still lets the next take go ahead.
    m_heldKey.reset();
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
    query.addBindValue(kLockClass);
    query.addBindValue(key);
    if (!query.exec() || !query.next() || !query.value(0).toBool()) {
        // The lock went with the connection; a fresh one comes with the next take.
        qCWarning(lcLease) << "the terminal lease had been lost before its release:"
                           << query.lastError().text();
        // Dropping the connection makes the next connect open and name a fresh one.
        m_connection.reset();
    }
}

} // namespace tavrel::lease
