#pragma once

#include "LeaseRenewal.h"
#include "TerminalLease.h"
#include "app/DatabaseConnection.h"

#include <chrono>
#include <memory>

namespace tavrel::lease {

// The lease as a row of `TerminalLease` in an SQLite file that several program folders share:
// the holder's host, process id and a token of this take, and the time the row runs out. It
// is taken in an immediate transaction (so two programs cannot both find the terminal free),
// renewed while the turn lasts and deleted at its end; the row of a program that died runs out
// by itself.
class SqliteLease : public TerminalLease {
public:
    struct Timing {
        std::chrono::milliseconds span;  // how long a row holds without renewal
        std::chrono::milliseconds every; // how often a held row is renewed
    };
    // A holder that dies keeps its terminal this long at most; the renewals leave room for
    // a few that wait out another program's write.
    static constexpr Timing kTiming{std::chrono::seconds(20), std::chrono::seconds(5)};

    explicit SqliteLease(app::DatabaseLocation location, Timing timing = kTiming);
    ~SqliteLease() override;

    LeaseAttempt take(qint64 serial) override;
    void release() override;

private:
    LeaseAttempt claim(const LeaseRenewal::Row& row);

    app::DatabaseLocation m_location;
    Timing m_timing;
    std::unique_ptr<app::DatabaseConnection> m_connection;
    std::optional<LeaseRenewal::Row> m_held;
    std::unique_ptr<LeaseRenewal> m_renewal;
};

} // namespace tavrel::lease
