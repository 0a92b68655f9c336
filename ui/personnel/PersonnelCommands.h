#pragma once

#include <QObject>

namespace tavrel::ui {

class CommandEngine;
class PersonnelArea;
class Prompter;
class Ribbon;
class TerminalListModel;
struct ProgramContext;

// The ribbon's personnel commands on terminals: `S_Backup`, `S_Restore`, `S_DownFP`,
// `S_UpFP` and `S_DelU2`, on the checked terminals and the persons selected in the personnel
// grid, run on the engine thread. The grid lists its query again once a command has ended, as
// the command may have stored persons or changed their terminals.
class PersonnelCommands : public QObject {
    Q_OBJECT
public:
    PersonnelCommands(ProgramContext& context, Ribbon& ribbon, CommandEngine& engine,
                      const TerminalListModel& terminals, PersonnelArea& area, Prompter& prompter,
                      QObject* parent = nullptr);

signals:
    // A command's job has ended and the grid shows its result.
    void commandEnded();

private:
    ProgramContext& m_context;
    CommandEngine& m_engine;
    const TerminalListModel& m_terminals;
    PersonnelArea& m_area;
    Prompter& m_prompter;
};

} // namespace tavrel::ui
