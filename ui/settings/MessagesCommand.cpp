/*
 * Opens a held link to the highlighted terminal through CommandEngine, checks the terminal's model
 * on the engine thread and, for an extended model, runs the message dialog. The dialog's callbacks
 * route each of its exchanges over that same link. Every exchange goes through ask, which runs the
 * work on the held link and posts the result back to this object's thread. m_holding marks the
 * span from reaching the terminal to release, and results that arrive outside it are dropped.
 */
#include "settings/MessagesCommand.h"

#include "app/TerminalListModel.h"
#include "settings/BellDoorMessageParts.h"
#include "settings/MessagesDialog.h"
#include "settings/SettingsOperations.h"

namespace tavrel::ui {

using terminal::TerminalSession;

MessagesCommand::MessagesCommand(CommandEngine& engine, TerminalListModel& terminals,
                                 const app::DatabaseConnection& database, Prompter& prompter,
                                 QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_database(database),
      m_prompter(prompter), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

template <typename Result>
void MessagesCommand::ask(std::function<Result(TerminalSession&)> work,
                          std::function<void(const Result&)> done) {
    // This runs on the engine thread; the result is copied into the queued lambda, which Qt runs
    // on this object's thread and skips if this object is destroyed first.
    const auto job = [this, work, done](TerminalSession& session) {
        const Result result = work(session);
        QMetaObject::invokeMethod(
            this,
            [this, done, result] {
                // Answers that arrive after release are dropped, so no dialog callback runs on a
                // link that is no longer held.
                if (m_holding)
                    done(result);
            },
            Qt::QueuedConnection);
    };
    // The answer to the previous exchange may arrive before its job has quite ended.
    if (m_engine.postToHeld(job) ||
        (m_engine.waitIdle(CommandEngine::kShutdownWaitMs) && m_engine.postToHeld(job)))
        return;
    // When the job cannot be posted even after waiting up to kShutdownWaitMs for the engine to go
    // idle, done runs at once with a default Result: an empty optional or false.
    done(Result{});
}

bool MessagesCommand::start(int row) {
    // A negative row means no terminal is highlighted.
    if (row < 0)
        return false;
    return m_engine.startHeld(m_terminals.items(), row, this, [this](bool reached) {
        // Nothing is held here, so the command ends without release.
        if (!reached) {
            emit finished();
            return;
        }
        // This must be set before ask, whose results are dropped while it is false.
        m_holding = true;
        using Check = std::optional<settings::ModelCheck>;
        ask<Check>(
            [](TerminalSession& session) {
                const settings::ModelCheck check = settings::CheckExtendedModel(session);
                // The terminal counts as unreached only when its model could not be read.
                session.item().reached = check != settings::ModelCheck::Unread;
                return Check(check);
            },
            [this](const Check& check) {
                // An empty optional from a failed ask, or any other check, compares unequal to
                // Extended, so no dialog is shown; release runs either way.
                if (check == settings::ModelCheck::Extended)
                    showDialog();
                // With the default runner, showDialog returns only after the dialog has closed, so
                // the link is released after its last exchange.
                release();
            });
    });
}

void MessagesCommand::showDialog() {
    using settings::MessageSlot;
    using settings::TerminalMessage;
    using IndexRead = std::optional<std::vector<MessageSlot>>;
    using MessageRead = std::optional<TerminalMessage>;
    // Each callback wraps one terminal operation in ask, so every exchange the dialog makes uses
    // the held link and reports back on this thread.
    MessageTerminal terminal;
    terminal.readIndex = [this](MessageTerminal::IndexResult done) {
        ask<IndexRead>(&settings::ReadMessageIndex, std::move(done));
    };
    terminal.readMessage = [this](int slot, MessageTerminal::MessageResult done) {
        ask<MessageRead>(
            [slot](TerminalSession& session) { return settings::ReadMessage(session, slot); },
            std::move(done));
    };
    terminal.add = [this](const TerminalMessage& message, MessageTerminal::Result done) {
        ask<bool>(
            [message](TerminalSession& session) { return settings::AddMessage(session, message); },
            std::move(done));
    };
    terminal.remove = [this](int slot, MessageTerminal::Result done) {
        ask<bool>(
            [slot](TerminalSession& session) { return settings::DeleteMessage(session, slot); },
            std::move(done));
    };
    MessagesDialog dialog(std::move(terminal), m_database, BellDoorMessageNotice(m_prompter),
                          BellDoorMessageQuestion(m_prompter), m_window);
    m_runDialog(dialog);
}

void MessagesCommand::release() {
    // This is cleared before the engine lets go, so queued results still on their way are dropped.
    m_holding = false;
    m_engine.releaseHeld();
    emit finished();
}

} // namespace tavrel::ui
