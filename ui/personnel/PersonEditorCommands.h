#pragma once

#include <QObject>

class QWidget;

namespace tavrel::ui {

class PersonnelArea;
class Prompter;
class Ribbon;
class StatusArea;
class TerminalListModel;
struct ProgramContext;

// The ribbon's `S_AddU` (a new person, in the department chosen in the tree and paired with
// the checked terminals) and `S_ModifyU` (the one selected person), which the grid's pop-up
// menu and its double click also reach. The editor reports its template loading in the status
// bar, and the grid lists its query again after every save.
class PersonEditorCommands : public QObject {
    Q_OBJECT
public:
    PersonEditorCommands(ProgramContext& context, Ribbon& ribbon, PersonnelArea& area,
                         const TerminalListModel& terminals, StatusArea& status, Prompter& prompter,
                         QWidget* window);

    void S_AddUClick();
    void S_ModifyUClick();

private:
    void openEditor(const QString& userid);

    ProgramContext& m_context;
    PersonnelArea& m_area;
    const TerminalListModel& m_terminals;
    StatusArea& m_status;
    Prompter& m_prompter;
    QWidget* m_window;
};

} // namespace tavrel::ui
