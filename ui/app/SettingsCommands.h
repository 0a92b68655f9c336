#pragma once

#include "CommandEngine.h"
#include "ProgramStart.h"
#include "Prompter.h"
#include "RegistryCommands.h"

#include <QObject>
#include <functional>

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
    // Gives back the connection string the administrator chose; the database dialog unless
    // another editor is set.
    using ConnectionEditor = std::function<QString(const QString& current)>;
    void setConnectionEditor(ConnectionEditor editor) { m_editConnection = std::move(editor); }

    void S_BaseSetClick();
    void S_OPClick();
    // A new database that opens ends the program (endProgram); one that does not is stored
    // for the next start and the program goes on with the database it has.
    void S_DBClick();

signals:
    // The program must end at once, without the exit question or saving the window state.
    void endProgram();
    // The base settings switched speech on or off.
    void speechSwitched(bool on);

private:
    ProgramContext& m_context;
    CommandEngine& m_engine;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
    ConnectionEditor m_editConnection;
};

} // namespace tavrel::ui
