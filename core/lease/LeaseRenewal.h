#pragma once

#include "app/DatabaseLocation.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrel::lease {

// Keeps a lease row alive while its turn lasts. The turn itself blocks on the terminal, so the
// row is renewed from a thread of its own, over a connection of its own; a program that dies
// stops renewing, and its row runs out. Stops (and waits for the thread) on destruction.
class LeaseRenewal {
public:
    struct Row {
        QString clientid;
        QString token;
    };
    LeaseRenewal(app::DatabaseLocation location, Row row, std::chrono::milliseconds span,
                 std::chrono::milliseconds every);
    ~LeaseRenewal();
    LeaseRenewal(const LeaseRenewal&) = delete;
    LeaseRenewal& operator=(const LeaseRenewal&) = delete;

private:
    void run();

    const app::DatabaseLocation m_location;
    const Row m_row;
    const std::chrono::milliseconds m_span;
    const std::chrono::milliseconds m_every;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Moves the row's expiry to `span` from now; false when the row is no longer this take's
// (another program took the terminal after it ran out) or the database refused.
bool ExtendLeaseRow(const QSqlDatabase& db, const LeaseRenewal::Row& row,
                    std::chrono::milliseconds span);

// The time lease rows count in: milliseconds since the epoch, the same on every computer.
qint64 LeaseClock();

} // namespace tavrel::lease
