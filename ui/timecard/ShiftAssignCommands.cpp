/*
 * Adds the shift commands to the personnel panel's two pop-up menus and carries them out: the
 * tree's entries act on the picked department, the grid's on the selected persons. Assigning first
 * asks for a shift through ShiftChooser; both commands then store the change in one call and tell
 * the outcome through the prompter. Captions are set again each time a menu opens, and the grid's
 * entries are enabled only while the grid has a selection. Without a database no entry is added.
 */
#include "timecard/ShiftAssignCommands.h"

#include "app/MainTexts.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PermissionDialogs.h"
#include "personnel/PersonnelArea.h"
#include "timecard/ShiftChooser.h"
#include "timecard/ShiftStore.h"
#include "timecard/ShiftTexts.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace tavrel::ui {
namespace {

struct MenuEntry {
    const char* name;
    const char* caption;
};
// Object names of the menu entries, each with its default caption. The entries ending in D go in
// the tree's menu and those ending in U in the grid's, so the same captions appear twice.
const MenuEntry kEntries[] = {{"S_AssignShiftD", "分配班次..."},
                              {"S_UnassignShiftD", "取消班次"},
                              {"S_AssignShiftU", "分配班次..."},
                              {"S_UnassignShiftU", "取消班次"}};

// Returns nullptr for any name not in kEntries, which lets relabel pass over the menus' other
// actions.
const char* CaptionOf(const QString& name) {
    for (const MenuEntry& entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return entry.caption;
    }
    return nullptr;
}

} // namespace

ShiftAssignCommands::ShiftAssignCommands(ProgramContext& context, PersonnelArea& area,
                                         Prompter& prompter, QWidget* window)
    : QObject(window), m_context(context), m_area(area), m_prompter(prompter), m_window(window) {
    // assign and unassign read *m_context.database, so with no database the menus are left without
    // these entries.
    if (!m_context.database)
        return;
    QMenu* tree = m_area.treeMenu();
    tree->addSeparator();
    addEntry(tree, "S_AssignShiftD", &ShiftAssignCommands::S_AssignShiftDClick);
    addEntry(tree, "S_UnassignShiftD", &ShiftAssignCommands::S_UnassignShiftDClick);
    connect(tree, &QMenu::aboutToShow, this, [this, tree] { relabel(tree); });

    QMenu* grid = m_area.gridMenu();
    grid->addSeparator();
    // Both actions are kept so the aboutToShow handler below can enable or disable them; the
    // lambda captures this array by value.
    QAction* entries[] = {
        addEntry(grid, "S_AssignShiftU", &ShiftAssignCommands::S_AssignShiftUClick),
        addEntry(grid, "S_UnassignShiftU", &ShiftAssignCommands::S_UnassignShiftUClick)};
    connect(grid, &QMenu::aboutToShow, this, [this, grid, entries] {
        relabel(grid);
        // Read each time the menu opens, so the entries follow the grid's current selection.
        const bool selected = m_area.grid()->selectionModel()->hasSelection();
        for (QAction* entry : entries)
            entry->setEnabled(selected);
    });
}

QAction* ShiftAssignCommands::addEntry(QMenu* menu, const char* name,
                                       void (ShiftAssignCommands::*handler)()) {
    const QString objectName = QString::fromLatin1(name);
    QAction* action = menu->addAction(MainCaption(objectName, CaptionOf(objectName)));
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void ShiftAssignCommands::relabel(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (const char* caption = CaptionOf(action->objectName()))
            action->setText(MainCaption(action->objectName(), caption));
    }
}

QString ShiftAssignCommands::departmentName() const {
    const QTreeWidgetItem* node = m_area.tree().currentItem();
    return node ? node->text(0) : QString();
}

void ShiftAssignCommands::S_AssignShiftDClick() {
    // Nothing happens when the tree has no department picked.
    if (const auto deptid = m_area.tree().selectedDepartment())
        assign(deptid, {});
}

void ShiftAssignCommands::S_UnassignShiftDClick() {
    if (const auto deptid = m_area.tree().selectedDepartment())
        unassign(deptid, {});
}

void ShiftAssignCommands::S_AssignShiftUClick() {
    // Every selected person of the query, also those whose rows the grid has not read yet.
    const QStringList userids = m_area.selectedUserids();
    if (!userids.isEmpty())
        assign(std::nullopt, userids);
}

void ShiftAssignCommands::S_UnassignShiftUClick() {
    const QStringList userids = m_area.selectedUserids();
    if (!userids.isEmpty())
        unassign(std::nullopt, userids);
}

void ShiftAssignCommands::assign(std::optional<int> deptid, const QStringList& userids) {
    const app::DatabaseConnection& db = *m_context.database;
    const auto shifts = timecard::LoadShifts(db);
    if (!shifts) {
        m_prompter.notice(ShiftText("ShiftsNotRead", "读取班次列表错误！"));
        return;
    }
    if (shifts->empty()) {
        m_prompter.notice(ShiftText("NoShifts", "尚未设置班次，请先增加班次！"));
        return;
    }
    // Used only in the persons' texts; for a department, the target line and the notice use the
    // tree's current item text instead.
    const QString count = QString::number(userids.size());
    ShiftChooser chooser(*shifts,
                         deptid ? ShiftText("TargetDepartment", "部门：%s", {departmentName()})
                                : ShiftText("TargetPersons", "选中的人员：%d 名", {count}),
                         m_window);
    // Cancel, or OK with no name, stores nothing; chosen() is empty unless OK took a row.
    if (chooser.exec() != QDialog::Accepted || chooser.chosen().isEmpty())
        return;
    timecard::StoreResult result;
    {
        // The wait cursor lives only for the store call, so it is gone before the notice shows.
        const SqlWaitCursor wait;
        // One of the two is always empty: a department with no persons, or persons with no
        // department.
        result = timecard::AssignShift(db, chooser.chosen(), deptid, userids);
    }
    if (!result.ok()) {
        qCWarning(lcShiftWindow) << "shift" << chooser.chosen() << "not given:" << result.detail
                                 << result.error.text();
        m_prompter.notice(ShiftRefusal(result));
        return;
    }
    m_prompter.notice(deptid ? ShiftText("AssignedDepartment", "已为部门“%s”分配班次“%s”。",
                                         {departmentName(), chooser.chosen()})
                             : ShiftText("AssignedPersons", "已为%d名人员分配班次“%s”。",
                                         {count, chooser.chosen()}));
}

// No chooser is shown here, because taking a shift away needs only the department or the persons.
void ShiftAssignCommands::unassign(std::optional<int> deptid, const QStringList& userids) {
    timecard::StoreResult result;
    {
        const SqlWaitCursor wait;
        result = timecard::UnassignShift(*m_context.database, deptid, userids);
    }
    if (!result.ok()) {
        qCWarning(lcShiftWindow) << "shift not taken away:" << result.detail << result.error.text();
        m_prompter.notice(ShiftRefusal(result));
        return;
    }
    m_prompter.notice(
        deptid ? ShiftText("UnassignedDepartment", "已取消部门“%s”自己的班次。", {departmentName()})
               : ShiftText("UnassignedPersons", "已取消%d名人员自己的班次。",
                           {QString::number(userids.size())}));
}

} // namespace tavrel::ui
