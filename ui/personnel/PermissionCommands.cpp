/*
 * Wires the ribbon's two permission buttons to handlers that load the registered terminals, run
 * the matching dialog over the grid's selected persons, and re-list the grid only when the dialog
 * reports a change. Without a database nothing is wired and the handlers are never reached.
 */
#include "PermissionCommands.h"

#include "PermissionDialogs.h"
#include "PersonnelArea.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "app/TerminalRegistry.h"

#include <QToolButton>

namespace tavrel::ui {

PermissionCommands::PermissionCommands(ProgramContext& context, Ribbon& ribbon, PersonnelArea& area,
                                       Prompter& prompter, QWidget* window)
    : QObject(window), m_context(context), m_area(area), m_prompter(prompter), m_window(window) {
    // The handlers dereference the database, so without one no button is connected.
    if (!m_context.database)
        return;
    const std::pair<const char*, void (PermissionCommands::*)()> commands[] = {
        {"S_SetPower", &PermissionCommands::S_SetPowerClick},
        {"S_Copypower", &PermissionCommands::S_CopypowerClick}};
    for (const auto& [name, handler] : commands) {
        QToolButton* button = ribbon.wire(QString::fromLatin1(name));
        // A button the ribbon cannot give is skipped; the other one is still wired.
        if (!button)
            continue;
        connect(button, &QToolButton::clicked, this, handler);
        // Registers the button with the grid so that its enabled state follows the selection.
        m_area.addSelectionCommand(button, false);
    }
}

void PermissionCommands::S_SetPowerClick() {
    // When the terminal records cannot be loaded no dialog opens and the grid is left as it is.
    const auto registry = app::LoadTerminalRecords(*m_context.database);
    if (registry && SetPowerOfPersons(*m_context.database, *registry, m_area.selectedUserids(),
                                      m_window, &m_prompter))
        m_area.refresh();
}

void PermissionCommands::S_CopypowerClick() {
    const auto registry = app::LoadTerminalRecords(*m_context.database);
    if (registry && CopyPowerToPersons(*m_context.database, *registry, m_area.selectedUserids(),
                                       m_window, &m_prompter))
        m_area.refresh();
}

} // namespace tavrel::ui
