#pragma once

#include "CliContext.h"
#include "CliView.h"
#include "CommandOptions.h"
#include "app/ProgramLock.h"
#include "engine/OperationRunner.h"
#include "lease/TerminalLease.h"
#include "link/TerminalLink.h"

#include <memory>

namespace tavrel::cli {

// What a tavrel-cli command that talks to terminals works with: the program folder locked,
// the database opened as start-up does, the terminal list with the terminals named by
// --terminal checked (every terminal when none is named), and a runner over a link with the
// program's settings, reporting to the CLI's view. Ctrl-C stops the operation between
// terminals, as the stop button does.
class TerminalRun {
public:
    // Held: the lock is taken at opening and kept. WhileRunning: a command that waits most of
    // its time (schedule) leaves the folder to others and takes the lock around each run.
    enum class Locking { Held, WhileRunning };

    // Nothing, with the exit status in *exitCode, when any of it fails; a terminal that is
    // not registered is a usage error.
    static std::unique_ptr<TerminalRun> Open(const ParsedOptions& options, int* exitCode,
                                             Locking locking = Locking::Held);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    CliContext& context() { return *m_context; }
    engine::TerminalList& items() { return m_items; }
    CliView& view() { return m_view; }
    engine::OperationRunner& runner() { return m_runner; }
    link::TerminalLink& link() { return m_link; }
    // Whether --terminal named the terminals.
    bool terminalsNamed() const { return m_terminalsNamed; }
    bool interrupted() const;

    // Takes the program folder's lock unless it is held; false, after saying who holds it,
    // when it cannot be had.
    bool lockFolder();
    void unlockFolder() { m_lock.reset(); }
    // Reads the terminal list again, every terminal checked, as others may have changed the
    // registry while the lock was free; false, after saying so, when it cannot be read.
    bool reloadTerminals();

    // The batch over the checked terminals after its confirmation; the exit status.
    int runBatch(const engine::BatchHandler& handler);
    // ExitFailure when a terminal failed, a failure ended the command or the command was
    // interrupted, else ExitSuccess.
    int exitStatus() const;

private:
    TerminalRun(std::unique_ptr<app::ProgramLock> lock, std::unique_ptr<CliContext> context,
                engine::TerminalList items, bool terminalsNamed, bool assumeYes);

    std::unique_ptr<app::ProgramLock> m_lock;
    std::unique_ptr<CliContext> m_context;
    engine::TerminalList m_items;
    bool m_terminalsNamed;
    link::TerminalLink m_link;
    CliView m_view;
    engine::OperationRunner m_runner;
    engine::DatabaseJournal m_journal;
    std::unique_ptr<lease::TerminalLease> m_lease;
};

} // namespace tavrel::cli
