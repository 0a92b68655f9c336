#pragma once

#include "app/DatabaseConnection.h"
#include "app/RegistryCommands.h"
#include "app/TerminalRecord.h"

#include <QApplication>
#include <QStringList>
#include <vector>

class QWidget;

namespace tavrel::ui {

class Prompter;

// The two permission commands of the personnel tab, one call each. `registry` is every
// registered terminal (`app::LoadTerminalRecords(db)`), not only the floor the terminal list
// shows; `persons` the numbers selected in the personnel grid, in grid order. Both return
// true when the database changed, so that the caller re-reads the grid and the terminal
// list. Without a prompter, notices and confirmations are message boxes over the dialog;
// without a runner the dialog is shown modally.

// `S_SetPowerClick`: the permission dialog, for one person with their terminals checked, for
// several with nothing checked.
bool SetPowerOfPersons(const app::DatabaseConnection& db,
                       const std::vector<app::TerminalRecord>& registry, const QStringList& persons,
                       QWidget* parent, Prompter* prompter = nullptr,
                       const DialogRunner& runDialog = {});

// `S_CopyPowerClick`: the copy dialog.
bool CopyPowerToPersons(const app::DatabaseConnection& db,
                        const std::vector<app::TerminalRecord>& registry,
                        const QStringList& persons, QWidget* parent, Prompter* prompter = nullptr,
                        const DialogRunner& runDialog = {});

// The busy cursor while the permission dialogs write, for as long as it lives.
class SqlWaitCursor {
public:
    SqlWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SqlWaitCursor() { QApplication::restoreOverrideCursor(); }
    SqlWaitCursor(const SqlWaitCursor&) = delete;
    SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;
};

} // namespace tavrel::ui
