#pragma once

#include "CommandEngine.h"
#include "ProgramStart.h"
#include "Prompter.h"
#include "RegistryCommands.h"

#include <QObject>

class QWidget;

namespace tavrel::ui {

// The settings commands of the application menu: `S_BaseSet` (base settings), `S_OP` (the
// administrator password) and `S_DB` (the database connection). Each dialog is made, shown
// modally and freed.
class SettingsCommands : public QObject {
    Q_OBJECT
public:
    SettingsCommands(ProgramContext& context, CommandEngine& engine, Prompter& prompter,
                     QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    void S_BaseSetClick();
    void S_OPClick();

private:
    ProgramContext& m_context;
    CommandEngine& m_engine;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
};

} // namespace tavrel::ui
