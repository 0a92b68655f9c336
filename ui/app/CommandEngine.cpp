/*
 * Carries commands from the window's thread to a single engine thread. Each start method refuses
 * while busy() and asks any questions on the calling thread through OperationRunner's prepare
 * calls. post() then queues a job that works on a copy of the terminal list, first hands the link
 * any pending settings, and enables the ribbon again when it ends. The engine database connection,
 * the record run and the held terminal are created and released only inside jobs on the engine
 * thread or in the destructor's final callback. Results go back to the window through
 * QMetaObject::invokeMethod, queued on a receiver object.
 */
#include "CommandEngine.h"

#include "app/FrameLogSetting.h"
#include "app/ProgramFolder.h"
#include "engine/BackgroundDownloads.h"
#include "engine/RecordHandlers.h"
#include "link/PortDirectory.h"

#include <QLoggingCategory>

namespace tavrel::ui {
namespace {
Q_LOGGING_CATEGORY(lcEngine, "tavrel.ui.engine")

const engine::BatchHandler& HandlerFor(const engine::RecordHandlers& handlers,
                                       CommandEngine::RecordCommand command) {
    // Clear, and any value outside the enum, select the clear handler.
    switch (command) {
    case CommandEngine::RecordCommand::ReadNew:
        return handlers.readNew();
    case CommandEngine::RecordCommand::ReadAll:
        return handlers.readAll();
    case CommandEngine::RecordCommand::Clear:
        break;
    }
    return handlers.clear();
}
} // namespace

// Members are built in declaration order, so the link exists before the runner that is given a
// reference to it.
CommandEngine::CommandEngine(const ProgramContext& context, engine::OperationView& view)
    : m_context(context), m_view(view),
      m_link(app::LinkSettingsFrom(context.settings),
             link::PortDirectory::fromSystem(context.settings.SerialPorts),
             app::OpenFrameLog(context.folder)),
      m_runner(m_link, view),
      // Without a database there is nothing to keep a lease in, as there is nothing to store.
      m_lease(context.database
                  ? lease::OpenTerminalLease(context.settings.DBConnection, context.folder)
                  : nullptr) {
    m_runner.setJournal(&m_journal);
    m_runner.setLease(m_lease.get());
    // The record run is opened on the engine thread and waited for up to kDatabaseOpenWaitMs. If
    // that wait runs out, the constructor returns anyway. m_records may then still be null, and
    // every command that needs it refuses until it exists.
    if (context.database && context.statuses) {
        m_thread.post([this] { openRecordRun(); });
        if (!m_thread.waitIdle(kDatabaseOpenWaitMs))
            qCWarning(lcEngine) << "the engine's database connection is still opening";
    }
}

CommandEngine::~CommandEngine() {
    // The running job is told to stop first, so that finish() does not wait for a job that is
    // still running at full length.
    shutDown();
    // The connection belongs to the engine thread and is closed there, once the job has ended;
    // the thread has ended before the link and the runner it used go.
    m_thread.finish([this] {
        // The runner is detached from the lease before the lease goes, so it never points at a
        // destroyed lease. The record run goes before the connection it was built on.
        m_runner.setLease(nullptr);
        m_lease.reset();
        m_records.reset();
        m_engineDatabase.reset();
    });
}

void CommandEngine::shutDown() {
    m_shutDown = true;
    m_runner.shutDown();
}

void CommandEngine::openRecordRun() {
    if (!m_engineDatabase) {
        auto opened = app::OpenDatabase(m_context.settings.DBConnection, m_context.folder);
        // If the open fails nothing changes: with no connection, m_records stays null.
        if (!opened.ok()) {
            qCWarning(lcEngine) << "engine database not opened:" << opened.error;
            return;
        }
        m_engineDatabase = std::move(opened.connection);
    }
    // Resetting first destroys the old run before the new one is built over the same connection,
    // so two runs never exist at once.
    m_records.reset();
    m_records = std::make_unique<engine::RecordRun>(*m_engineDatabase, *m_context.statuses,
                                                    m_context.settings.AutoDelRec, m_view);
}

bool CommandEngine::confirmCheckedTerminals(const engine::TerminalList& terminals) {
    // A handler with only a name and a default button: prepareBatch asks its questions, and no job
    // is posted.
    engine::BatchHandler questions{};
    questions.name = "confirmCheckedTerminals";
    questions.defaultButton = engine::DefaultButton::Ok;
    return !busy() && m_runner.prepareBatch(questions, terminals);
}

bool CommandEngine::startBatch(const engine::BatchHandler& handler,
                               const engine::TerminalList& terminals) {
    // The job captures the caller's handler by reference, so that handler has to live until the
    // job has ended. The terminal list is copied.
    if (busy() || !m_runner.prepareBatch(handler, terminals))
        return false;
    return post(
        [this, &handler, items = terminals]() mutable { m_runner.runBatch(handler, items); });
}

void CommandEngine::startBatchThen(engine::BatchHandler handler,
                                   const engine::TerminalList& terminals, QObject* receiver,
                                   std::function<void()> done) {
    // The && chain stops at the first refusal. In that case `done` runs at once on this thread;
    // otherwise it is queued after runBatch. The handler is read by prepareBatch before it is
    // moved into the job.
    const bool posted =
        !busy() && m_runner.prepareBatch(handler, terminals) &&
        post([this, handler = std::move(handler), items = terminals, receiver, done]() mutable {
            m_runner.runBatch(handler, items);
            QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
        });
    if (!posted)
        done();
}

bool CommandEngine::startRecords(RecordCommand command, const engine::TerminalList& terminals) {
    if (busy() || !m_records ||
        !m_runner.prepareBatch(HandlerFor(m_records->handlers, command), terminals))
        return false;
    // The questions used the current run's handler, but the job rebuilds the run first, so the
    // batch runs with the fresh run's handler.
    return post([this, command, items = terminals]() mutable {
        openRecordRun();
        if (m_records)
            m_runner.runBatch(HandlerFor(m_records->handlers, command), items);
    });
}

bool CommandEngine::startScheduled(const engine::TerminalList& terminals, QObject* receiver,
                                   std::function<void()> done) {
    const bool posted =
        !busy() && m_records && post([this, items = terminals, receiver, done]() mutable {
            openRecordRun();
            if (m_records)
                m_runner.runBatch(m_records->handlers.scheduled(), items);
            QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
        });
    if (!posted)
        done();
    return posted;
}

bool CommandEngine::post(std::function<void()> job) {
    if (m_shutDown)
        return false;
    // Every job keeps the ribbon's commands from starting another, whatever it disables
    // itself: the ribbon looks that way from the click on until the job has ended.
    m_view.setControlsEnabled(engine::Control::Ribbon, false);
    const bool posted = m_thread.post([this, job = std::move(job)] {
        std::optional<link::LinkSettings> settings;
        {
            const std::lock_guard lock(m_settingsMutex);
            // The swap takes the pending settings out under the lock and leaves nothing pending,
            // so setLinkSettings can store newer ones at any moment.
            settings.swap(m_pendingSettings);
        }
        if (settings && !m_link.applySettings(*settings)) {
            qCWarning(lcEngine) << "the link is held; new settings wait for the next job";
            const std::lock_guard lock(m_settingsMutex);
            // Settings the link refused are put back only if nothing newer arrived in between.
            // Example: A is refused while B is stored, so B is what the next job tries.
            if (!m_pendingSettings)
                m_pendingSettings = std::move(settings);
        }
        job();
        m_view.setControlsEnabled(engine::Control::Ribbon, true);
    });
    if (!posted)
        m_view.setControlsEnabled(engine::Control::Ribbon, true);
    return posted;
}

void CommandEngine::setLinkSettings(const link::LinkSettings& settings) {
    const std::lock_guard lock(m_settingsMutex);
    // Only the latest call counts. The settings reach the link only at the start of the next job
    // queued through post().
    m_pendingSettings = settings;
}

bool CommandEngine::startHeld(const engine::TerminalList& terminals, int index, QObject* receiver,
                              std::function<void(bool)> opened) {
    // Example: with three terminals, index 3 is refused, as is -1.
    if (busy() || index < 0 || index >= int(terminals.size()))
        return false;
    return post([this, items = terminals, index, receiver, opened = std::move(opened)]() mutable {
        m_heldItems = std::move(items);
        m_heldIndex = index;
        const bool reached = m_runner.holdSelected(m_heldItems, m_heldIndex);
        // -1 marks that no terminal is held; postToHeld and releaseHeld both check for it.
        if (!reached)
            m_heldIndex = -1;
        QMetaObject::invokeMethod(
            receiver, [opened, reached] { opened(reached); }, Qt::QueuedConnection);
    });
}

// Queues directly, without post(). There is no busy() check, the ribbon is left alone and pending
// link settings are not applied.
bool CommandEngine::postToHeld(engine::OperationRunner::HeldJob job) {
    if (m_shutDown)
        return false;
    return m_thread.post([this, job = std::move(job)] {
        if (m_heldIndex >= 0)
            m_runner.runHeld(m_heldItems, m_heldIndex, job);
    });
}

// Blocks the window's thread for up to twice kShutdownWaitMs: once for a running read, once for
// the release job.
void CommandEngine::releaseHeld() {
    // A read still running finishes first; the dialog has gone, so its result is dropped.
    if (!m_thread.waitIdle(kShutdownWaitMs))
        qCWarning(lcEngine) << "a held dialog's read did not end in time";
    m_thread.post([this] {
        if (m_heldIndex >= 0)
            m_runner.releaseHeld();
        m_heldIndex = -1;
        m_heldItems.clear();
    });
    // The release also writes the terminal's health and the audit row. A dialog that asks for
    // the next exchange as soon as it has this one's result must find the engine free.
    if (!m_thread.waitIdle(kShutdownWaitMs))
        qCWarning(lcEngine) << "a held dialog's terminal was not released in time";
}

bool CommandEngine::startStoppable(StoppableJob job, engine::Controls disabled) {
    // m_records only exists once the engine connection opened. The job checks the connection again
    // before it uses it.
    if (busy() || !m_records)
        return false;
    return post([this, job = std::move(job), disabled] {
        if (!m_engineDatabase)
            return;
        m_runner.runStoppable(
            [this, &job](const std::atomic<bool>& running) { job(*m_engineDatabase, running); },
            disabled);
    });
}

bool CommandEngine::startSelected(const engine::SelectedHandler& handler,
                                  const engine::TerminalList& terminals, int index) {
    // The handler's questions run here. The job captures it by reference, so it has to outlive the
    // job.
    if (busy() || index < 0 || index >= int(terminals.size()) || !m_runner.prepareSelected(handler))
        return false;
    return post([this, &handler, items = terminals, index]() mutable {
        m_runner.runSelected(handler, items, index);
    });
}

bool CommandEngine::startUsers(UserCommand command, std::vector<personnel::PersonToSend> selected,
                               const engine::TerminalList& terminals, QObject* receiver,
                               std::function<void()> ended) {
    if (busy() || !m_context.database)
        return false;
    // The questions are asked here, over the window's connection; the run has its own on the
    // engine thread.
    {
        // This run lives only for the questions and is destroyed before the job is queued. The job
        // builds its own run over the engine connection. `command` picks the same handler member
        // on both runs.
        engine::UserRun asking(*m_context.database, m_context.folder,
                               m_context.settings.AutoDisconnect, m_view, m_runner, selected);
        const engine::BatchHandler& handler = (asking.handlers.*command)();
        if (!asking.prepare(handler, m_view) || !m_runner.prepareBatch(handler, terminals))
            return false;
    }
    return post([this, command, selected = std::move(selected), items = terminals, receiver,
                 ended = std::move(ended)]() mutable {
        // Opened with the engine, alongside the record run.
        if (m_engineDatabase) {
            engine::UserRun run(*m_engineDatabase, m_context.folder,
                                m_context.settings.AutoDisconnect, m_view, m_runner,
                                std::move(selected));
            m_runner.runBatch((run.handlers.*command)(), items);
        }
        // Queued even when the engine has no connection and nothing ran.
        QMetaObject::invokeMethod(receiver, ended, Qt::QueuedConnection);
    });
}

bool CommandEngine::startMonitoring(monitoring::MonitorSession& session, QObject* receiver,
                                    std::function<void(bool started)> started) {
    if (!m_records)
        return false;
    // A refusal because a job runs or an operation holds the runner writes the other-operation
    // line. A missing record run returns false without it.
    const bool posted = !busy() && !m_runner.operationRunning() &&
                        post([this, &session, receiver, started = std::move(started)] {
                            const bool on = engine::StartMonitoring(session, m_runner, m_view);
                            QMetaObject::invokeMethod(
                                receiver, [started, on] { started(on); }, Qt::QueuedConnection);
                        });
    if (!posted)
        engine::WriteOtherOperationRunning(m_view);
    return posted;
}

bool CommandEngine::startMonitorPass(monitoring::MonitorSession& session,
                                     const engine::TerminalList& terminals, QObject* receiver,
                                     std::function<void()> ended) {
    // A dialog holding its terminal keeps the engine for its own reads meanwhile.
    if (busy() || m_runner.operationRunning() || !m_records)
        return false;
    return post([this, &session, items = terminals, receiver, ended = std::move(ended)]() mutable {
        // Afresh for every pass, so that a terminal's changed record status counts.
        openRecordRun();
        if (m_records)
            engine::RunMonitorPass(m_runner, m_link, *m_records, session, items);
        // Queued after every pass, including one skipped because the record run could not be
        // rebuilt.
        QMetaObject::invokeMethod(receiver, ended, Qt::QueuedConnection);
    });
}

} // namespace tavrel::ui
