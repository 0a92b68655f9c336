#pragma once

#include "app/CommandEngine.h"
#include "app/RegistryCommands.h"
#include "settings/TerminalParameters.h"

#include <QObject>
#include <QPointer>

namespace tavrel::ui {

class ParametersDialog;
class TerminalListModel;

// `S_SetClick`: the parameters dialog for the checked terminals. The dialog first shows the
// first checked terminal's values, read on the engine thread, or the settings file's when that
// terminal cannot be read; its OK button writes to every checked terminal as a batch.
class ParametersCommand : public QObject {
    Q_OBJECT
public:
    ParametersCommand(CommandEngine& engine, TerminalListModel& terminals, Prompter& prompter,
                      qint32 deviceType, QString programFolder, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // "Msg40" when no terminal is checked; nothing while a job runs.
    void S_SetClick();

private:
    void load(int index, QPointer<ParametersDialog> dialog);
    bool write(const settings::TerminalParameters& parameters, std::function<void()> done);
    QString machineInfoPath() const;

    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Prompter& m_prompter;
    qint32 m_deviceType;
    QString m_folder;
    QWidget* m_window;
    DialogRunner m_runDialog;
    QPointer<ParametersDialog> m_dialog;
    engine::BatchHandler m_writeHandler{}; // the batch of the last OK, which refers to it
};

} // namespace tavrel::ui
