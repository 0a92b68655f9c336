#pragma once

#include <QObject>

class QWidget;

namespace tavrel::ui {

class PersonnelArea;
class Prompter;
class Ribbon;
struct ProgramContext;

// The ribbon's permission commands on the persons selected in the personnel grid:
// `S_SetPower` (the floor/terminal check tree) and `S_Copypower` (one person's permissions
// copied to them). Both are enabled by the selection and offer every registered terminal,
// whatever floor the terminal list shows; the grid lists its query again when a dialog
// changed the pairings.
class PermissionCommands : public QObject {
    Q_OBJECT
public:
    PermissionCommands(ProgramContext& context, Ribbon& ribbon, PersonnelArea& area,
                       Prompter& prompter, QWidget* window);

private:
    void S_SetPowerClick();
    void S_CopypowerClick();

    ProgramContext& m_context;
    PersonnelArea& m_area;
    Prompter& m_prompter;
    QWidget* m_window;
};

} // namespace tavrel::ui
