/*
 * Runs the network settings command for one terminal row as two engine exchanges on that row.
 * start reads the network block, and only a block that was actually read opens the dialog through
 * showDialog. The dialog's writer starts the second exchange, whose engine-thread work is write,
 * and turns its result into a NetworkDialog::WriteOutcome. m_runDialog decides how the dialog is
 * shown. It defaults to a modal exec and can be replaced through setDialogRunner. finished is
 * emitted after a missing read or once the dialog has returned.
 */
#include "settings/NetworkCommand.h"

#include "app/TerminalListModel.h"
#include "settings/NetworkDialog.h"
#include "settings/ParametersNetworkStatusJobs.h"
#include "settings/SettingsOperations.h"
#include "settings/SettingsStorage.h"

#include <QDialog>
#include <QLoggingCategory>

namespace tavrel::ui {

namespace {
// Used only by write, for the warning when the registry cannot take the new address.
Q_LOGGING_CATEGORY(lcNetwork, "tavrel.ui.network")
using Outcome = NetworkDialog::WriteOutcome;
} // namespace

// The window becomes the QObject parent, so the command is deleted with it.
NetworkCommand::NetworkCommand(CommandEngine& engine, TerminalListModel& terminals,
                               Prompter& prompter, QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_prompter(prompter),
      m_window(window), m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

bool NetworkCommand::start(int row) {
    // A negative row means nothing is highlighted, and the engine is never asked.
    if (row < 0)
        return false;
    using Read = std::optional<settings::NetworkBlock>;
    return ExchangeOnce<Read>(
        m_engine, m_terminals.items(), row, this,
        [](terminal::TerminalSession& session) {
            const Read block = settings::ReadNetwork(session);
            // Records on the list item whether this terminal answered the read.
            session.item().reached = block.has_value();
            return block;
        },
        // The link is closed while the administrator edits.
        [this, row](const std::optional<Read>& read) {
            // The value is nested: the outer optional is empty when the exchange gave no result,
            // and the inner one is empty when no block was read. Both cases end the command.
            if (read && *read)
                showDialog(row, **read);
            else
                emit finished();
        });
}

void NetworkCommand::showDialog(int row, const settings::NetworkBlock& block) {
    // Captures the block by value, because OK may be pressed long after start has returned.
    const auto writer = [this, row, block](const settings::NetworkChanges& changes,
                                           NetworkDialog::WriteResult done) {
        return ExchangeOnce<bool>(
            m_engine, m_terminals.items(), row, this,
            [this, block, changes](terminal::TerminalSession& session) {
                return write(session, block, changes);
            },
            [done](const std::optional<bool>& written) {
                // An empty result maps to Unreached; true maps to Written and false to Failed.
                done(!written ? Outcome::Unreached
                              : (*written ? Outcome::Written : Outcome::Failed));
            });
    };
    {
        // The braces end the dialog's lifetime before finished is emitted.
        NetworkDialog dialog(
            block, writer, [this](QWidget*, const QString& text) { m_prompter.notice(text); },
            m_window);
        m_runDialog(dialog);
    }
    emit finished();
}

// On the engine thread.
bool NetworkCommand::write(terminal::TerminalSession& session, const settings::NetworkBlock& block,
                           const settings::NetworkChanges& changes) {
    if (!settings::WriteNetwork(session, block, changes)) {
        session.item().reached = false;
        return false;
    }
    // Registers the new IP address when it was ticked, otherwise the block's current one.
    const QString address = changes.ipAddress.value_or(block.ipAddress());
    const app::DatabaseConnection* database = m_engine.engineDatabase();
    // A registry failure only logs a warning, since the terminal has already taken the block.
    if (!database || !settings::RegisterNetworkAddress(session, *database, address))
        qCWarning(lcNetwork) << "the registry keeps the old address of" << session.item().label();
    return true;
}

} // namespace tavrel::ui
