/*
 * Connects `S_AddU` and `S_ModifyU` to a modal person editor. Each opening builds the editor's
 * setup from the program context, the numbers of the checked terminals and the department chosen
 * in the tree, then routes the editor's saves to a grid refresh and its status and progress to the
 * status area. The editor is a local object, so it and its connections end when `exec` returns.
 */
#include "personnel/PersonEditorCommands.h"

#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/StatusArea.h"
#include "app/TerminalListModel.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PersonEditor.h"
#include "personnel/PersonnelArea.h"

#include <QToolButton>

namespace tavrel::ui {
namespace {
// The editor reports progress on a scale of 0 to 100.
constexpr int kProgressMaximum = 100;
}

PersonEditorCommands::PersonEditorCommands(ProgramContext& context, Ribbon& ribbon,
                                           PersonnelArea& area, const TerminalListModel& terminals,
                                           StatusArea& status, Prompter& prompter, QWidget* window)
    : QObject(window), m_context(context), m_area(area), m_terminals(terminals), m_status(status),
      m_prompter(prompter), m_window(window) {
    // Without a database the buttons stay unconnected, so `openEditor` never dereferences a
    // missing one.
    if (!m_context.database)
        return;
    if (QToolButton* add = ribbon.wire(QStringLiteral("S_AddU")))
        connect(add, &QToolButton::clicked, this, &PersonEditorCommands::S_AddUClick);
    if (QToolButton* modify = ribbon.wire(QStringLiteral("S_ModifyU"))) {
        connect(modify, &QToolButton::clicked, this, &PersonEditorCommands::S_ModifyUClick);
        m_area.addSelectionCommand(modify, true);
    }
}

void PersonEditorCommands::S_AddUClick() {
    openEditor(QString());
}

void PersonEditorCommands::S_ModifyUClick() {
    const QStringList selected = m_area.selectedUserids();
    // With none or several persons selected nothing opens.
    if (selected.size() == 1)
        openEditor(selected.front());
}

void PersonEditorCommands::openEditor(const QString& userid) {
    PersonEditorSetup setup;
    setup.programFolder = m_context.folder;
    setup.settings = m_context.settings;
    // Only checked terminals are passed: with three of five checked, a new person is paired with
    // those three numbers.
    for (const app::TerminalItem& item : m_terminals.items()) {
        if (item.checked)
            setup.terminals << item.subItem(app::SubItemNumber);
    }
    setup.department = m_area.tree().selectedDepartment();
    // Lives on the stack: `exec` below blocks until it closes, and it is destroyed on return.
    TFrmEditUser editor(*m_context.database, std::move(setup), m_prompter, m_window);
    if (userid.isEmpty())
        editor.startAdding();
    else if (!editor.startEditing(userid))
        return;
    // Each save re-lists the grid while the editor is still open, including after a save that goes
    // on to the next new person.
    connect(&editor, &TFrmEditUser::saved, &m_area, &PersonnelArea::refresh);
    connect(&editor, &TFrmEditUser::statusText, &m_status, &StatusArea::setText);
    connect(&editor, &TFrmEditUser::progress, &m_status,
            [this](int position) { m_status.setProgress(position, kProgressMaximum); });
    editor.exec();
}

} // namespace tavrel::ui
