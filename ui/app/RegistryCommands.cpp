/*
 * Carries out the add, modify and delete commands of the terminal registry: each changes the
 * database through TerminalDialog or DeleteTerminal and then puts the result into the
 * TerminalListModel, so the list on screen matches what was stored. Notices go to the prompter,
 * and dialogs run through m_runDialog, a modal exec by default.
 */
#include "RegistryCommands.h"

#include "TerminalDialog.h"
#include "TerminalListModel.h"
#include "app/TerminalRegistry.h"

#include <QLoggingCategory>

namespace tavrel::ui {
namespace {
Q_LOGGING_CATEGORY(lcRegistry, "tavrel.ui.registry")
}

RegistryCommands::RegistryCommands(const app::DatabaseConnection& database,
                                   TerminalListModel& terminals, CommandEngine& engine,
                                   Prompter& prompter, QWidget* window)
    : QObject(window), m_database(database), m_terminals(terminals), m_engine(engine),
      m_prompter(prompter), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

void RegistryCommands::S_AddCClick() {
    TerminalDialog dialog(
        m_database, [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
    // A cancelled dialog, or one accepted without a stored record, leaves the list unchanged.
    if (m_runDialog(dialog) != QDialog::Accepted || !dialog.storedRecord())
        return;
    // The list is copied, extended and set back whole.
    engine::TerminalList items = m_terminals.items();
    items.push_back(app::TerminalItemFromRecord(*dialog.storedRecord(), false));
    m_terminals.setItems(std::move(items));
}

void RegistryCommands::S_ModifyCClick() {
    const engine::TerminalList& items = m_terminals.items();
    // Zero or several checked terminals give the notice; exactly one guarantees that find_if below
    // finds it.
    if (engine::OperationRunner::CountCheckedTerminals(items) != 1) {
        m_prompter.notice(MessageText("Msg52", QStringLiteral("请只选择一个考勤机！")));
        return;
    }
    const auto checked = std::find_if(items.begin(), items.end(),
                                      [](const app::TerminalItem& item) { return item.checked; });
    const int row = int(checked - items.begin());
    TerminalDialog dialog(
        m_database, checked->record,
        [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
    if (m_runDialog(dialog) != QDialog::Accepted || !dialog.storedRecord())
        return;
    // What the session learnt about the terminal (reached, model, firmware) stays.
    app::TerminalItem changed = items[std::size_t(row)];
    // Only the record is replaced; the row found before the dialog still addresses the same item.
    changed.record = *dialog.storedRecord();
    m_terminals.updateItem(row, changed);
}

void RegistryCommands::S_DelCClick() {
    // Nothing is deleted unless confirmCheckedTerminals agrees.
    if (!m_engine.confirmCheckedTerminals(m_terminals.items()))
        return;
    engine::TerminalList items = m_terminals.items();
    // From the last to the first, so that the rows still to come keep their places.
    for (int row = int(items.size()) - 1; row >= 0; --row) {
        if (!items[std::size_t(row)].checked)
            continue;
        const auto result =
            app::DeleteTerminal(m_database, items[std::size_t(row)].record.clientNumber);
        // A terminal someone else deleted meanwhile leaves the list as well.
        if (!result.ok() && result.outcome != app::RegistryOutcome::NotFound) {
            qCWarning(lcRegistry) << "terminal" << items[std::size_t(row)].record.clientNumber
                                  << "not deleted:" << result.error.text();
            continue;
        }
        items.erase(items.begin() + row);
    }
    // The model is set once, after all deletions.
    m_terminals.setItems(std::move(items));
}

} // namespace tavrel::ui
