/*
 * Wires five ribbon buttons to user commands run by the command engine. Each click reads the
 * persons selected in the personnel area from the database and hands them, with the terminal list,
 * to the engine. When the job ends, the area is refreshed and commandEnded is emitted. Without a
 * database only the person-file commands are created.
 */
#include "personnel/PersonnelCommands.h"

#include "app/CommandEngine.h"
#include "app/Prompter.h"
#include "app/Ribbon.h"
#include "app/TerminalListModel.h"
#include "personnel/PersonFileCommands.h"
#include "personnel/PersonnelArea.h"
#include "personnel/TerminalUserRows.h"

#include <QLoggingCategory>
#include <QToolButton>

namespace tavrel::ui {
namespace {
Q_LOGGING_CATEGORY(lcPersonnelCommands, "tavrel.ui.personnel")
}

PersonnelCommands::PersonnelCommands(ProgramContext& context, Ribbon& ribbon, CommandEngine& engine,
                                     const TerminalListModel& terminals, PersonnelArea& area,
                                     Prompter& prompter, QObject* parent)
    : QObject(parent), m_context(context), m_engine(engine), m_terminals(terminals), m_area(area),
      m_prompter(prompter) {
    // The person-file commands are made before the database check, so they exist even when no
    // database is open; this object is their parent and owns them.
    new PersonFileCommands(context, ribbon, area, prompter, this);
    if (!m_context.database)
        return;
    using Handlers = engine::UserHandlers;
    // Each pair maps a ribbon button name to the engine handler its click starts; a name the
    // ribbon cannot wire is skipped.
    const std::pair<const char*, CommandEngine::UserCommand> commands[] = {
        {"S_Backup", &Handlers::backup},
        {"S_Restore", &Handlers::restore},
        {"S_DownFP", &Handlers::download},
        {"S_UpFP", &Handlers::upload},
        {"S_DelU2", &Handlers::remove}};
    for (const auto& [name, command] : commands) {
        QToolButton* button = ribbon.wire(QString::fromLatin1(name));
        if (!button)
            continue;
        // command is captured by copy because the structured binding refers into the local array,
        // which is gone by the time a click arrives.
        connect(button, &QToolButton::clicked, this, [this, command = command] {
            // A click while a job runs is dropped, not queued.
            if (m_engine.busy())
                return;
            QString error;
            const auto selected =
                personnel::ReadPersons(*m_context.database, m_area.selectedUserids(), &error);
            // A failed read is logged and shown to the user, and no job starts.
            if (!selected) {
                qCWarning(lcPersonnelCommands) << "the selected persons cannot be read:" << error;
                m_prompter.notice(error);
                return;
            }
            // The callback refreshes the grid before emitting commandEnded, so listeners find the
            // result already shown.
            m_engine.startUsers(command, *selected, m_terminals.items(), this, [this] {
                m_area.refresh();
                emit commandEnded();
            });
        });
    }
}

} // namespace tavrel::ui
