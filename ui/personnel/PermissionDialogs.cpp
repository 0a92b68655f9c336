/*
 * Both permission commands go through one template that builds the dialog, shows it through the
 * caller's runner or modally, and then asks the dialog, through a member-function pointer, whether
 * it wrote anything.
 */
#include "personnel/PermissionDialogs.h"

#include "app/Prompter.h"
#include "personnel/CopyPowerDialog.h"
#include "personnel/SetPowerDialog.h"

namespace tavrel::ui {

namespace {

// Runs a dialog with the caller's prompter, or with message boxes over the dialog itself.
template <typename Dialog>
bool RunPermissionDialog(const app::DatabaseConnection& db,
                         const std::vector<app::TerminalRecord>& registry,
                         const QStringList& persons, QWidget* parent, Prompter* prompter,
                         const DialogRunner& runDialog, bool (Dialog::*changed)() const) {
    // Declared before the dialog so it is destroyed after it: the dialog may keep the prompter
    // reference for its whole life.
    MessageBoxPrompter boxes;
    Dialog dialog(db, registry, persons, prompter ? *prompter : boxes, parent);
    // Only now does the dialog exist, so the fallback message boxes are parented to it here and
    // appear over it.
    boxes.setParent(&dialog);
    // A runner lets the caller show the dialog its own way instead of the blocking `exec`.
    if (runDialog)
        runDialog(dialog);
    else
        dialog.exec();
    // The answer comes from the getter passed in: `stored` for the permission dialog, `copied` for
    // the copy dialog.
    return (dialog.*changed)();
}

} // namespace

bool SetPowerOfPersons(const app::DatabaseConnection& db,
                       const std::vector<app::TerminalRecord>& registry, const QStringList& persons,
                       QWidget* parent, Prompter* prompter, const DialogRunner& runDialog) {
    return RunPermissionDialog<TFrmSetPower>(db, registry, persons, parent, prompter, runDialog,
                                             &TFrmSetPower::stored);
}

bool CopyPowerToPersons(const app::DatabaseConnection& db,
                        const std::vector<app::TerminalRecord>& registry,
                        const QStringList& persons, QWidget* parent, Prompter* prompter,
                        const DialogRunner& runDialog) {
    return RunPermissionDialog<TFrmCopyPower>(db, registry, persons, parent, prompter, runDialog,
                                              &TFrmCopyPower::copied);
}

} // namespace tavrel::ui
