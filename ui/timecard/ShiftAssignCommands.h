#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

class QAction;
class QMenu;

namespace tavrel::ui {

class PersonnelArea;
class Prompter;
struct ProgramContext;

// Giving a shift from the personnel panel: "分配班次..." and "取消班次" in the department
// tree's pop-up for the department picked, and in the grid's pop-up for every selected person
// of the query, listed in full yet or not. The shift is chosen from the stored ones; the
// change is stored in one go and its outcome told as the panel's other commands do.
class ShiftAssignCommands : public QObject {
    Q_OBJECT
public:
    ShiftAssignCommands(ProgramContext& context, PersonnelArea& area, Prompter& prompter,
                        QWidget* window);

    void S_AssignShiftDClick();
    void S_UnassignShiftDClick();
    void S_AssignShiftUClick();
    void S_UnassignShiftUClick();

private:
    QAction* addEntry(QMenu* menu, const char* name, void (ShiftAssignCommands::*handler)());
    // Captions in the window's language as the menus open.
    void relabel(QMenu* menu);
    // The department picked in the tree, or the persons selected in the grid.
    void assign(std::optional<int> deptid, const QStringList& userids);
    void unassign(std::optional<int> deptid, const QStringList& userids);
    QString departmentName() const;

    ProgramContext& m_context;
    PersonnelArea& m_area;
    Prompter& m_prompter;
    QWidget* m_window;
};

} // namespace tavrel::ui
