#include "settings/NetworkCommand.h"

#include "app/TerminalListModel.h"
#include "settings/NetworkDialog.h"
#include "settings/SettingsOperations.h"
#include "settings/SettingsStorage.h"

#include <QDialog>
#include <QLoggingCategory>

namespace tavrel::ui {

namespace {
Q_LOGGING_CATEGORY(lcNetwork, "tavrel.ui.network")
using Outcome = NetworkDialog::WriteOutcome;
} // namespace

NetworkCommand::NetworkCommand(CommandEngine& engine, TerminalListModel& terminals,
                               Prompter& prompter, QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_prompter(prompter),
      m_window(window), m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

bool NetworkCommand::start(int row) {
    if (row < 0)
        return false;
    return m_engine.startHeld(m_terminals.items(), row, this, [this, row](bool reached) {
        if (!reached) {
            emit finished();
            return;
        }
        const bool posted = m_engine.postToHeld([this, row](terminal::TerminalSession& session) {
            const std::optional<settings::NetworkBlock> block = settings::ReadNetwork(session);
            session.item().reached = block.has_value();
            QMetaObject::invokeMethod(
                this,
                [this, row, block] {
                    // The link is closed while the administrator edits.
                    m_engine.releaseHeld();
                    if (block)
                        showDialog(row, *block);
                    else
                        emit finished();
                },
                Qt::QueuedConnection);
        });
        if (!posted) {
            m_engine.releaseHeld();
            emit finished();
        }
    });
}

void NetworkCommand::showDialog(int row, const settings::NetworkBlock& block) {
    const auto writer = [this, row, block](const settings::NetworkChanges& changes,
                                           NetworkDialog::WriteResult done) {
        return m_engine.startHeld(
            m_terminals.items(), row, this, [this, block, changes, done](bool reached) {
                if (!reached) {
                    done(Outcome::Unreached);
                    return;
                }
                const bool posted = m_engine.postToHeld(
                    [this, block, changes, done](terminal::TerminalSession& session) {
                        const bool written = settings::WriteNetwork(session, block, changes);
                        if (written) {
                            const QString address = changes.ipAddress.value_or(block.ipAddress());
                            const app::DatabaseConnection* database = m_engine.engineDatabase();
                            if (!database ||
                                !settings::RegisterNetworkAddress(session, *database, address))
                                qCWarning(lcNetwork) << "the registry keeps the old address of"
                                                     << session.item().label();
                        } else {
                            session.item().reached = false;
                        }
                        QMetaObject::invokeMethod(
                            this,
                            [this, done, written] {
                                m_engine.releaseHeld();
                                done(written ? Outcome::Written : Outcome::Failed);
                            },
                            Qt::QueuedConnection);
                    });
                if (!posted) {
                    m_engine.releaseHeld();
                    done(Outcome::Failed);
                }
            });
    };
    {
        NetworkDialog dialog(
            block, writer, [this](QWidget*, const QString& text) { m_prompter.notice(text); },
            m_window);
        m_runDialog(dialog);
    }
    emit finished();
}

} // namespace tavrel::ui
