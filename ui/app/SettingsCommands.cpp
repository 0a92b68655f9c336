#include "SettingsCommands.h"

#include "BaseSettingsDialog.h"
#include "DatabaseCommand.h"
#include "DatabaseDialog.h"
#include "SetPasswordDialog.h"
#include "audit/AuditTrail.h"

#include <QDialog>

namespace tavrel::ui {

SettingsCommands::SettingsCommands(ProgramContext& context, CommandEngine& engine,
                                   Prompter& prompter, QWidget* window)
    : QObject(window), m_context(context), m_engine(engine), m_prompter(prompter), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }),
      m_editConnection([this](const QString& current) {
          return DatabaseDialog::edit(current, m_context.folder, m_window);
      }) {}

void SettingsCommands::S_BaseSetClick() {
    BaseSettingsDialog dialog(
        m_context.settings, m_context.folder,
        [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
    connect(&dialog, &BaseSettingsDialog::speechSwitched, this, &SettingsCommands::speechSwitched);
    m_runDialog(dialog);
    // The time-outs take effect at once: the link takes them before its next job.
    m_engine.setLinkSettings(app::LinkSettingsFrom(m_context.settings));
}

void SettingsCommands::S_OPClick() {
    SetPasswordDialog dialog(
        m_context.settings, m_context.folder,
        [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
    m_runDialog(dialog);
}

void SettingsCommands::S_DBClick() {
    const QString edited = m_editConnection(m_context.settings.DBConnection);
    const DatabaseCommandOutcome outcome =
        RunDatabaseCommand(m_context.settings, edited, m_context.folder, m_prompter);
    // The database left behind keeps the trail of the change.
    if (outcome != DatabaseCommandOutcome::Unchanged && m_context.database)
        audit::AppendAudit(*m_context.database, QStringLiteral("database connection"), {},
                           audit::ResultText(outcome == DatabaseCommandOutcome::EndProgram,
                                             QStringLiteral("the new database does not open")));
    switch (outcome) {
    case DatabaseCommandOutcome::EndProgram:
        emit endProgram();
        break;
    case DatabaseCommandOutcome::GoOn:
        // The connections already open stay in use until the program ends; dropping them
        // under the commands that hold them would gain nothing but failures.
    case DatabaseCommandOutcome::Unchanged:
        break;
    }
}

} // namespace tavrel::ui
