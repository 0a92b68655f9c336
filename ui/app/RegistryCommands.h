#pragma once

#include "CommandEngine.h"
#include "Prompter.h"

#include <QObject>
#include <functional>

class QDialog;
class QWidget;

namespace tavrel::ui {

class TerminalListModel;

// Shows a modal dialog and returns its result; tests fill and accept it instead.
using DialogRunner = std::function<int(QDialog&)>;

// The registry commands of the ribbon: `S_AddC`, `S_ModifyC` and `S_DelC`. The terminal
// dialog stores the row; the list follows what was stored.
class RegistryCommands : public QObject {
    Q_OBJECT
public:
    RegistryCommands(const app::DatabaseConnection& database, TerminalListModel& terminals,
                     CommandEngine& engine, Prompter& prompter, QWidget* window);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    void S_AddCClick();
    void S_ModifyCClick();
    void S_DelCClick();

private:
    const app::DatabaseConnection& m_database;
    TerminalListModel& m_terminals;
    CommandEngine& m_engine;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
};

} // namespace tavrel::ui
