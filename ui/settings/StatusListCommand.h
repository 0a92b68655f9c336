#pragma once

#include "app/CommandEngine.h"
#include "app/ProgramStart.h"
#include "app/RegistryCommands.h"

#include <QObject>
#include <QPointer>

namespace tavrel::ui {

class StatusListDialog;
class TerminalListModel;

// `S_StateClick`: the status dialog over table `Status`. Its edits are stored as they are
// made; its apply button writes the list to the checked terminals as a batch; when it closes,
// the missing rows get their defaults and the window's status table is read again, so that
// records stored from then on take the new characters and texts.
class StatusListCommand : public QObject {
    Q_OBJECT
public:
    StatusListCommand(ProgramContext& context, CommandEngine& engine, TerminalListModel& terminals,
                      Prompter& prompter, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // Nothing without a database or while a job runs.
    void S_StateClick();

private:
    std::optional<app::StatusTable> store(const app::StatusTable& table);
    bool write(const QStringList& texts, std::function<void()> done);
    void read(std::function<void(const std::optional<app::StatusTable>&)> done);
    void reloadStatuses();

    ProgramContext& m_context;
    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
    QPointer<StatusListDialog> m_dialog;
    engine::BatchHandler m_writeHandler{}; // the batch of the last apply, which refers to it
};

} // namespace tavrel::ui
