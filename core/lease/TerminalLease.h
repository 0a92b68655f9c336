#pragma once

#include <QString>
#include <memory>

namespace tavrel::lease {

// Who holds a terminal: the computer and the process of the program talking to it.
struct LeaseHolder {
    QString host;
    qint64 pid = 0;
};

struct LeaseAttempt {
    enum class Outcome {
        Taken,
        Held,   // another program has the terminal; `holder` says which
        Failed, // the database could not be asked; `error` says why
    };
    Outcome outcome = Outcome::Failed;
    LeaseHolder holder;
    QString error;
    bool taken() const { return outcome == Outcome::Taken; }
};

// "terminal in use by HOST, program PID"
QString InUseText(const LeaseHolder& holder);
// What a program that cannot have the terminal says: the holder, or why it could not be asked.
QString RefusalText(const LeaseAttempt& attempt);

// The right to talk to one terminal, kept in the database that every program sharing the
// terminals uses, so that two PCs never talk to one terminal at the same time. The terminal
// is taken for one whole turn (counts, blocks, mark or clear) and released after it; a holder
// that dies loses the terminal by itself. One terminal at a time per lease, used on the thread
// that runs the turns.
class TerminalLease {
public:
    virtual ~TerminalLease() = default;
    // `serial` is the terminal's serial number (`clientid`). Taking the terminal the lease
    // holds already is refused as a failure: a turn ends before the next begins.
    virtual LeaseAttempt take(qint64 serial) = 0;
    // Ends the turn's hold; nothing when nothing is held.
    virtual void release() = 0;
};

// The lease kept in the database `DBConnection` names: an advisory lock on PostgreSQL, a
// lease row on SQLite. Nothing over ODBC, whose drivers give neither reliably. The lease opens
// its own connection on the thread of its first take, and must be destroyed on that thread.
std::unique_ptr<TerminalLease> OpenTerminalLease(const QString& connectionString,
                                                 const QString& programFolder);

} // namespace tavrel::lease
