#pragma once

#include "app/CommandEngine.h"
#include "app/RegistryCommands.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

namespace tavrel::ui {

class TerminalListModel;

// `S_UnitInfoClick`: connects to the highlighted terminal on the engine thread and, once it
// answers, shows the terminal-information dialog, which reads through that held link until
// it closes. An unreachable terminal gets its line and mark and no dialog.
class UnitInfoCommand : public QObject {
    Q_OBJECT
public:
    UnitInfoCommand(CommandEngine& engine, TerminalListModel& terminals, Prompter& prompter,
                    qint32 deviceType, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // False when a job runs or no terminal is highlighted.
    bool start(int row);

signals:
    // The dialog closed and the link is released.
    void finished();

private:
    void showDialog();

    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Prompter& m_prompter;
    qint32 m_deviceType;
    QPointer<QDialog> m_dialog; // the dialog shown now, if any
    QWidget* m_window;
    DialogRunner m_runDialog;
};

} // namespace tavrel::ui
