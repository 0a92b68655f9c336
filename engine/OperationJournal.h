#pragma once

#include "app/DatabaseConnection.h"
#include "fleet/TurnWatch.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavrel::engine {

// What one terminal's turn in an operation came to.
struct TurnOutcome {
    QString number; // `ClientNumber`
    QString label;
    // It did what was asked, or was stopped while doing it. The list's mark may say reached
    // where this does not: a poll marks every terminal it could ask.
    bool reached = false;
    bool connected = false;
    bool stopped = false;          // cut short by a stop
    bool busy = false;             // another program had the terminal: not talked to at all
    QString lastLine;              // the last result line written during the turn
    fleet::TurnWatch watch;        // what its replies told
    std::optional<int> downloaded; // records a finished download brought
};

// What an operation as a whole was.
struct OperationSummary {
    QString name;
    bool readsOnly = false; // changes neither the terminals nor the database
    bool quiet = false;     // a background pass
    std::vector<TurnOutcome> turns;
};

// Hears from the runner after each terminal's turn and after each operation, on the thread
// the runner runs on. Whatever it does must not make the operation fail.
class OperationJournal {
public:
    virtual ~OperationJournal() = default;
    virtual void turnEnded(const TurnOutcome& turn) = 0;
    virtual void operationEnded(const OperationSummary& operation) = 0;
};

// The journal of the programs: each turn into the terminal's health row, each operation that
// changed something into the audit trail, over the connection `database` gives on the
// runner's thread (none: nothing is written).
class DatabaseJournal : public OperationJournal {
public:
    using DatabaseOf = std::function<const app::DatabaseConnection*()>;
    explicit DatabaseJournal(DatabaseOf database) : m_database(std::move(database)) {}

    void turnEnded(const TurnOutcome& turn) override;
    void operationEnded(const OperationSummary& operation) override;

private:
    DatabaseOf m_database;
    bool m_fleetFailureLogged = false;
};

// The result column of an operation's audit row: "done" when every terminal was, otherwise
// each terminal's label with what became of it.
QString AuditResult(const OperationSummary& operation);

} // namespace tavrel::engine
