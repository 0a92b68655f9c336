#pragma once

#include "app/CommandEngine.h"
#include "app/Prompter.h"
#include "app/RegistryCommands.h"
#include "terminal/TerminalSession.h"

#include <QDialog>
#include <QObject>
#include <functional>

namespace tavrel::app {
class DatabaseConnection;
}

namespace tavrel::ui {

class TerminalListModel;

// `S_MessageClick`: connects to the highlighted terminal on the engine thread and reads its
// model; a model with messages gets the message dialog, which talks through that held link
// until it closes. A model without them gets its line, an unreachable terminal its line and
// mark, and neither a dialog.
class MessagesCommand : public QObject {
    Q_OBJECT
public:
    MessagesCommand(CommandEngine& engine, TerminalListModel& terminals,
                    const app::DatabaseConnection& database, Prompter& prompter, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // False when a job runs or no terminal is highlighted.
    bool start(int row);

signals:
    // The link is released, with or without a dialog shown.
    void finished();

private:
    // Runs `work` where the link lives and hands its result to `done` on this thread, unless
    // the link has been released meanwhile.
    template <typename Result>
    void ask(std::function<Result(terminal::TerminalSession&)> work,
             std::function<void(const Result&)> done);
    void showDialog();
    void release();

    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    const app::DatabaseConnection& m_database;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
    bool m_holding = false;
};

} // namespace tavrel::ui
