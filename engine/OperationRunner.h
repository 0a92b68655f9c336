#pragma once

#include "Handlers.h"
#include "OperationJournal.h"
#include "OperationView.h"
#include "app/TerminalItem.h"
#include "lease/TerminalLease.h"
#include "link/TerminalLink.h"
#include "terminal/TerminalSession.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel::engine {

using TerminalList = std::vector<app::TerminalItem>;

// Runs one operation at a time over the terminals of the list: the batch pattern over the
// checked terminals and the selected-terminal pattern for one. Every handler is a table entry;
// this is the one loop that walks terminals.
//
// The prepare functions ask what has to be asked before anything starts (nothing checked,
// the confirmation) and run where the window is; the run functions do the work and may run
// on the engine thread. The list is the engine's own copy; every change to an item is also
// reported to the view.
class OperationRunner {
public:
    OperationRunner(link::TerminalLink& link, OperationView& view);
    ~OperationRunner();

    // `OperationRunning`: set while a batch runs; the stop clears it.
    bool operationRunning() const { return m_running.load(); }

    static int CountCheckedTerminals(const TerminalList& items);

    bool prepareBatch(const BatchHandler& handler, const TerminalList& items);
    void runBatch(const BatchHandler& handler, TerminalList& items);

    bool prepareSelected(const SelectedHandler& handler);
    // Returns the operation's result; false also when the terminal cannot be reached.
    bool runSelected(const SelectedHandler& handler, TerminalList& items, int index);

    // The selected-terminal pattern for a dialog that keeps talking to its terminal while it
    // is shown (terminal information): connects and sets `OperationRunning`; "Msg42" and the
    // mark when the terminal cannot be reached. While held, runHeld gives the dialog's reads
    // a session on it; releaseHeld disconnects and clears the flag.
    bool holdSelected(TerminalList& items, int index);
    using HeldJob = std::function<void(terminal::TerminalSession& session)>;
    void runHeld(TerminalList& items, int index, const HeldJob& job);
    void releaseHeld();

    // A job that walks something other than terminals (an export) under `OperationRunning`:
    // the controls are disabled and the stop button enabled while it runs; the job tests the
    // flag it is given and ends early once it is cleared.
    using StoppableJob = std::function<void(const std::atomic<bool>& running)>;
    void runStoppable(const StoppableJob& job, Controls disabled);

    // `SP_StopClick`: asks "Msg109" and, on OK, clears `OperationRunning`. Only while a
    // stoppable operation runs.
    void stopClicked();
    // Clears `OperationRunning` without asking (an operation ending the batch itself).
    void stop() { m_running = false; }
    // The same for a failure that ends the whole command (`AutoDisconnect`): the terminals
    // after it are never asked, so the command as a whole failed, whatever the marks say.
    void endOnFailure() {
        m_endedByFailure = true;
        m_running = false;
    }
    // Whether the last batch was ended by a failure.
    bool endedByFailure() const { return m_endedByFailure.load(); }
    // From any thread, for a program that is closing: stops what runs as the stop button does,
    // whether it could be stopped or not, ends the link's wait for a reply, and keeps every
    // later operation from starting its terminal turns.
    void shutDown();

    // Told about every terminal's turn and every operation's end; none by default. Set while
    // no operation runs.
    void setJournal(OperationJournal* journal) { m_journal = journal; }
    // Taken for every terminal's turn, before its link opens, and released when the link
    // closes, so that no other program talks to the terminal meanwhile; none by default. A
    // terminal another program has costs one line and counts as failed (skipped, with its
    // mark unchanged, in background passes). Set while no operation runs.
    void setLease(lease::TerminalLease* lease) { m_lease = lease; }

private:
    class Turn;
    // Hands the turn to the journal.
    void endTurn(Turn& turn);
    void endOperation(OperationSummary& summary);
    // Fills the current terminal from the item, takes its lease and connects; "Msg42" and the
    // mark when the terminal cannot be reached, the holder's line when another program has it.
    bool connect(TerminalList& items, int index, bool quiet = false, Turn* turn = nullptr,
                 bool background = false);
    bool takeLease(TerminalList& items, int index, bool background, Turn* turn);
    // Closes the link and ends the turn's lease.
    void disconnect();
    void mark(TerminalList& items, int index, bool reached);
    void announceTerminal(const TerminalStartText& start, const QString& label, bool quiet);

    link::TerminalLink& m_link;
    OperationView& m_view;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stoppable{false};
    std::atomic<bool> m_shutDown{false};
    std::atomic<bool> m_endedByFailure{false};
    OperationJournal* m_journal = nullptr;
    lease::TerminalLease* m_lease = nullptr;
    std::unique_ptr<Turn> m_heldTurn;
};

} // namespace tavrel::engine
