#pragma once

#include "TerminalLease.h"
#include "app/DatabaseConnection.h"

#include <memory>
#include <optional>

namespace tavrel::lease {

// The lease as a PostgreSQL advisory lock on the terminal's serial number, held on a
// connection of the lease's own: the server ends it with that connection, so a program that
// dies (or loses its network) frees its terminal at once. The connection's application name
// carries this program's host and process id, which is how a refused program learns who has
// the terminal.
class PostgresLease : public TerminalLease {
public:
    // The first of the two advisory lock keys: the program's own class of locks, so that a
    // serial number never meets a lock another application takes on the same database.
    static constexpr qint32 kLockClass = 0x54565254;

    explicit PostgresLease(app::DatabaseLocation location);
    ~PostgresLease() override;

    LeaseAttempt take(qint64 serial) override;
    void release() override;

private:
    // Opens the connection when there is none; the reason when it cannot.
    QString connect();
    std::optional<bool> tryLock(qint32 key, QString* error);
    LeaseHolder holderOf(qint32 key);

    app::DatabaseLocation m_location;
    std::unique_ptr<app::DatabaseConnection> m_connection;
    std::optional<qint32> m_heldKey;
};

// The second advisory lock key of a terminal: its serial number's 32 bits, as the link
// addresses it.
qint32 AdvisoryKey(qint64 serial);

} // namespace tavrel::lease
