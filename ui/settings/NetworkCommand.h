#pragma once

#include "app/CommandEngine.h"
#include "app/RegistryCommands.h"
#include "settings/NetworkBlock.h"
#include "terminal/TerminalSession.h"

#include <QObject>
#include <QPointer>

namespace tavrel::ui {

class NetworkDialog;
class TerminalListModel;

// `S_SetlanClick`: reads the highlighted terminal's network block on the engine thread and
// shows it in the network dialog, with the link released meanwhile. The dialog's OK connects
// again and sends the block; after the terminal took it the registry row (and over TCP the
// list item) takes the new IP address, so that the next command reaches the terminal there.
class NetworkCommand : public QObject {
    Q_OBJECT
public:
    NetworkCommand(CommandEngine& engine, TerminalListModel& terminals, Prompter& prompter,
                   QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // False when a job runs or no terminal is highlighted.
    bool start(int row);

signals:
    // The command is over: the block could not be read, or the dialog closed.
    void finished();

private:
    void showDialog(int row, const settings::NetworkBlock& block);
    // Sends the block and, once the terminal took it, registers its address.
    bool write(terminal::TerminalSession& session, const settings::NetworkBlock& block,
               const settings::NetworkChanges& changes);

    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
};

} // namespace tavrel::ui
