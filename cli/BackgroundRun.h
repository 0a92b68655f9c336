#pragma once

#include "CommandOptions.h"
#include "TerminalRun.h"
#include "engine/RecordHandlers.h"

#include <QDeadlineTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace tavrel::cli {

// The first attempt to reopen a database that stopped answering is made at once, the next
// ones after a pause that doubles each time up to the longest one: a server that restarts
// is met within seconds, one that is down for hours is not asked every second.
inline constexpr std::chrono::seconds kFirstReopenPause{1};
inline constexpr std::chrono::seconds kLongestReopenPause{30};

// What a command that downloads records until it is stopped (monitor, schedule) runs with:
// the terminal run (lock, database, terminal list, runner) and record storage over its
// database with the program's status table and `AutoDelRec`.
struct BackgroundRun {
    BackgroundRun(std::unique_ptr<TerminalRun> terminalRun,
                  std::unique_ptr<engine::RecordRun> recordRun, app::StatusTable statusTable)
        : terminals(std::move(terminalRun)), records(std::move(recordRun)),
          statuses(std::move(statusTable)) {}

    std::unique_ptr<TerminalRun> terminals;
    std::unique_ptr<engine::RecordRun> records;
    app::StatusTable statuses;

    // The connection in use; another one after the database was reopened.
    const app::DatabaseConnection& database() const { return *terminals->context().database; }

    // Whether the database answers now. When it stops answering (a server restarted, a
    // network gone) this says so once on standard error, and each later call reopens it when
    // the pause since the last attempt is over; once it answers again it says so, and the
    // record storage runs over the new connection. Nothing may be downloaded while false:
    // a terminal must not be told to forget records that cannot be stored.
    bool databaseAnswers();
    bool databaseLost() const { return m_outage.has_value(); }

private:
    struct Outage {
        QDeadlineTimer nextAttempt;
        std::chrono::seconds pause = kFirstReopenPause;
    };
    bool reopenDatabase();

    std::optional<Outage> m_outage;
};

// Nothing, with the exit status in *exitCode, when any of it cannot be had.
std::optional<BackgroundRun>
OpenBackgroundRun(const ParsedOptions& options, int* exitCode,
                  TerminalRun::Locking locking = TerminalRun::Locking::Held);

} // namespace tavrel::cli
