#pragma once

#include "app/CommandEngine.h"
#include "app/Prompter.h"
#include "app/RegistryCommands.h"

#include <QObject>
#include <QString>

namespace tavrel::ui {

class TerminalListModel;

// `S_SetRingClick` and `S_SetGroupClick`: open the bell schedule or the door time zones and
// groups dialog when a terminal is checked ("Msg40" otherwise). The dialogs write through the
// batch over the checked terminals on the engine thread; terminals of models without bell
// and door get the model-lacks-function line and nothing else.
class BellDoorCommands : public QObject {
    Q_OBJECT
public:
    BellDoorCommands(CommandEngine& engine, TerminalListModel& terminals, Prompter& prompter,
                     QString programFolder, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    void S_SetRingClick();
    void S_SetGroupClick();

private:
    bool anyChecked();
    // The batch of one write; `done` once it is over.
    void writeToChecked(engine::BatchHandler handler, std::function<void()> done);

    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Prompter& m_prompter;
    QString m_folder;
    QWidget* m_window;
    DialogRunner m_runDialog;
};

} // namespace tavrel::ui
