#pragma once

#include "ProgramStart.h"
#include "engine/EngineThread.h"
#include "engine/OperationRunner.h"
#include "engine/UserHandlers.h"
#include "lease/TerminalLease.h"
#include "link/TerminalLink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tavrel::engine {
struct RecordRun;
}
namespace tavrel::monitoring {
class MonitorSession;
}

namespace tavrel::ui {

// The window's way into the engine: asks what has to be asked on the window's thread, then
// posts the job to the engine thread, which has the link and a database connection of its
// own. One job at a time; a command while one runs is refused.
class CommandEngine {
public:
    enum class RecordCommand { ReadNew, ReadAll, Clear };

    // How long a held dialog's release waits for its read, and then for the release itself.
    static constexpr int kShutdownWaitMs = 30000;
    // How long closing the window waits, once the job was told to stop, for the engine thread
    // to end its terminal turn and the job. The link gives up its wait for a reply at once, so
    // only database writes (the turn's health row, the audit row) remain.
    static constexpr int kCloseWaitMs = 15000;
    // How long start-up waits for the engine thread to open its database connection.
    static constexpr int kDatabaseOpenWaitMs = 15000;

    CommandEngine(const ProgramContext& context, engine::OperationView& view);
    // Stops a running job as shutDown does and waits for it, however long it takes; what the
    // engine thread owns is let go on that thread, after the job.
    ~CommandEngine();
    CommandEngine(const CommandEngine&) = delete;
    CommandEngine& operator=(const CommandEngine&) = delete;

    bool busy() const { return m_thread.busy(); }
    // `OperationRunning`: also while a dialog holds a terminal between its jobs.
    bool operationRunning() const { return m_runner.operationRunning(); }
    // What jobs report through; safe from the engine thread.
    engine::OperationView& view() const { return m_view; }
    bool hasRecordStorage() const { return m_records != nullptr; }

    // Each returns whether a job was posted: false when one runs, nothing is checked or the
    // confirmation was declined. The terminal list is the window's; the job works on a copy
    // and reports every change to an item through the view.
    bool startBatch(const engine::BatchHandler& handler, const engine::TerminalList& terminals);
    bool startRecords(RecordCommand command, const engine::TerminalList& terminals);
    // `Timer3Timer`'s run: the new records of every terminal of the list, checked or not,
    // without a question. `done` as for startBatchThen.
    bool startScheduled(const engine::TerminalList& terminals, QObject* receiver,
                        std::function<void()> done);
    bool startSelected(const engine::SelectedHandler& handler,
                       const engine::TerminalList& terminals, int index);
    // A batch started from a dialog, which goes on when it has ended: `done` is called on the
    // window's thread through `receiver` (which outlives the engine) once the batch is over,
    // and at once when it does not start. The handler is the job's own copy.
    void startBatchThen(engine::BatchHandler handler, const engine::TerminalList& terminals,
                        QObject* receiver, std::function<void()> done);
    // A personnel command on the checked terminals and the selected persons ("NoSelected" when
    // it needs persons and has none). `ended` is called on the window's thread, through
    // `receiver`, once the job is over.
    using UserCommand = const engine::BatchHandler& (engine::UserHandlers::*)() const;
    bool startUsers(UserCommand command, std::vector<personnel::PersonToSend> selected,
                    const engine::TerminalList& terminals, QObject* receiver,
                    std::function<void()> ended);

    // A job on the engine thread that is not a walk over terminals (an export): it gets the
    // engine's own database connection and the operation-running flag, which the stop button
    // clears. False when a job runs or the engine has no database.
    using StoppableJob = std::function<void(const app::DatabaseConnection& database,
                                            const std::atomic<bool>& running)>;
    bool startStoppable(StoppableJob job, engine::Controls disabled);

    // A dialog that keeps its terminal's link open while shown. `opened` is called on the
    // window's thread (through `receiver`, which outlives the engine) with whether the terminal was
    // reached; then the dialog's reads go through postToHeld, and releaseHeld ends the hold when it
    // closes.
    bool startHeld(const engine::TerminalList& terminals, int index, QObject* receiver,
                   std::function<void(bool reached)> opened);
    bool postToHeld(engine::OperationRunner::HeldJob job);
    void releaseHeld();
    // The engine's own database connection (nothing without one), for a held dialog's job
    // that stores what the terminal took; engine thread only.
    const app::DatabaseConnection* engineDatabase() const { return m_engineDatabase.get(); }

    // New link time-outs from the base settings; the link takes them before the next job.
    void setLinkSettings(const link::LinkSettings& settings);
    // What the link works with now; read only while no job runs.
    const link::LinkSettings& linkSettings() const { return m_link.settings(); }

    // The questions a batch asks before it starts ("Msg40" when nothing is checked, "Msg00"
    // with the checked labels), for a command on checked terminals that runs no job.
    bool confirmCheckedTerminals(const engine::TerminalList& terminals);

    // Real-time monitoring. `S_StartClick`: unless an operation runs (then the "Msg111" line
    // and false), `session` is started on the engine thread, whose connection counts the persons,
    // and `started` is called on the window's thread through `receiver` with whether it started.
    bool startMonitoring(monitoring::MonitorSession& session, QObject* receiver,
                         std::function<void(bool started)> started);
    // `Timer1Timer`: one poll of the checked terminals with `session` attached to the storage.
    // False when a job runs or a dialog holds its terminal (the tick is skipped). `ended` is
    // called on the window's thread through `receiver` once the pass is over.
    bool startMonitorPass(monitoring::MonitorSession& session,
                          const engine::TerminalList& terminals, QObject* receiver,
                          std::function<void()> ended);

    // `SP_StopClick`; on the window's thread, which asks the confirmation.
    void stopClicked() { m_runner.stopClicked(); }
    // The program is closing: the running job stops as the stop button stops it, even one the
    // button cannot stop, a wait for a terminal's reply ends at once, and no job starts after
    // it. Then busy() tells when the job has ended.
    void shutDown();
    bool waitIdle(int timeoutMs) const { return m_thread.waitIdle(timeoutMs); }

private:
    // Queues a job that first gives the link any settings changed since the last one.
    bool post(std::function<void()> job);

    // Engine thread only.
    void openRecordRun();

    const ProgramContext& m_context;
    engine::OperationView& m_view;
    link::TerminalLink m_link;
    engine::OperationRunner m_runner;
    // Writes over the engine's own connection, on the engine thread.
    engine::DatabaseJournal m_journal{[this] { return m_engineDatabase.get(); }};
    // Opens its connection on the engine thread, at the first turn, and is closed there.
    std::unique_ptr<lease::TerminalLease> m_lease;
    engine::EngineThread m_thread;
    // Made and destroyed on the engine thread; read on the window's thread only while no job
    // runs (for the confirmation's default button).
    std::unique_ptr<app::DatabaseConnection> m_engineDatabase;
    std::unique_ptr<engine::RecordRun> m_records;
    // The terminal a held dialog talks to: the engine's copy of the list and its index.
    engine::TerminalList m_heldItems;
    int m_heldIndex = -1;
    std::mutex m_settingsMutex;
    std::optional<link::LinkSettings> m_pendingSettings;
    std::atomic<bool> m_shutDown{false};
};

} // namespace tavrel::ui
