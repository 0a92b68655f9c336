/*
 * Drives the status dialog for the main window. S_StateClick reads and completes the status rows,
 * runs the dialog through the replaceable runner, and reads the rows into the program context
 * again once the dialog is gone. The dialog works through three callbacks into this object: store
 * saves every edit to the database, write starts a batch over the terminal list whose handler is
 * kept in m_writeHandler, and read asks the first checked terminal for its list through
 * ExchangeOnce and stores the names it gives. m_dialog is a QPointer, so it points at the dialog
 * only while the dialog exists.
 */
#include "settings/StatusListCommand.h"

#include "app/Notice.h"
#include "app/TerminalListModel.h"
#include "settings/ParametersNetworkStatusJobs.h"
#include "settings/SettingsOperations.h"
#include "settings/SettingsStorage.h"
#include "settings/StatusListDialog.h"

#include <QDialog>
#include <QLoggingCategory>

namespace tavrel::ui {

namespace {
Q_LOGGING_CATEGORY(lcStatus, "tavrel.ui.statuses")
} // namespace

StatusListCommand::StatusListCommand(ProgramContext& context, CommandEngine& engine,
                                     TerminalListModel& terminals, Prompter& prompter,
                                     QWidget* window)
    : QObject(window), m_context(context), m_engine(engine), m_terminals(terminals),
      m_prompter(prompter), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

void StatusListCommand::S_StateClick() {
    // A second click while the modal dialog runs finds m_dialog set and does nothing; a busy
    // engine or a missing database stops the command the same way.
    if (!m_context.database || m_engine.busy() || m_dialog)
        return;
    // The dialog is built from this table, so the rows must be readable before it can open.
    const app::StatusRowsResult rows = app::EnsureStatusRows(*m_context.database);
    if (!rows.table) {
        qCWarning(lcStatus) << "the status rows cannot be read:" << rows.error;
        m_prompter.notice(rows.error);
        return;
    }
    {
        // The dialog lives only inside this block. When it is destroyed at the closing brace,
        // m_dialog goes null, and the batch that write starts with m_dialog as its context then
        // drops its ended callback.
        StatusListDialog dialog(
            *rows.table, [this](const app::StatusTable& table) { return store(table); },
            [this](const QStringList& texts, std::function<void()> done) {
                return write(texts, std::move(done));
            },
            [this](StatusListDialog::TableResult done) { read(std::move(done)); },
            [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
        m_dialog = &dialog;
        m_runDialog(dialog);
    }
    // Runs after the dialog is gone, however it closed, so the window's table follows whatever
    // store last kept. On a failed read, m_context.statuses keeps its old table.
    reloadStatuses();
}

// Gives the dialog the table as the database holds it after the store, or nothing when storing
// failed.
std::optional<app::StatusTable> StatusListCommand::store(const app::StatusTable& table) {
    const app::StatusRowsResult stored = settings::StoreStatusRows(*m_context.database, table);
    if (!stored.table)
        qCWarning(lcStatus) << "the status rows cannot be stored:" << stored.error;
    return stored.table;
}

void StatusListCommand::reloadStatuses() {
    const app::StatusRowsResult rows = app::EnsureStatusRows(*m_context.database);
    if (rows.table)
        m_context.statuses = rows.table;
    else
        qCWarning(lcStatus) << "the status rows cannot be read:" << rows.error;
}

bool StatusListCommand::write(const QStringList& texts, std::function<void()> done) {
    // The handler is a member rather than a local because the batch refers to it until the batch
    // ends. The texts are captured by value into the job that runs for each terminal.
    m_writeHandler = engine::BatchHandler{"S_SetClick",
                                          engine::MessageRef{"Msg168", "设置终端状态列表..."},
                                          engine::MessageRef{"Msg169", "设置终端状态列表完成"},
                                          engine::DefaultButton::Ok,
                                          {},
                                          true,
                                          true,
                                          {},
                                          [texts](terminal::TerminalSession& session) {
                                              return settings::WriteStatusList(session, texts);
                                          }};
    return StartParametersStatusBatch(m_engine, m_writeHandler, m_terminals.items(), m_dialog,
                                      std::move(done));
}

void StatusListCommand::read(std::function<void(const std::optional<app::StatusTable>&)> done) {
    const engine::TerminalList& items = m_terminals.items();
    // Only the first checked terminal is read. For example, with rows 1 and 3 checked, index 1 is
    // used.
    const auto first = std::find_if(items.begin(), items.end(),
                                    [](const app::TerminalItem& item) { return item.checked; });
    if (first == items.end()) {
        m_prompter.notice(MessageText("Msg40", QStringLiteral("尚未选择考勤机！")));
        done(std::nullopt);
        return;
    }
    using Read = std::optional<QStringList>;
    // Result is itself an optional, so done gets a nested optional. The outer one is empty when
    // the terminal was not reached or the job could not run; the inner one is empty when the list
    // could not be read.
    const bool started = ExchangeOnce<Read>(
        m_engine, items, int(first - items.begin()), this,
        [](terminal::TerminalSession& session) {
            const Read names = settings::ReadStatusList(session);
            // The terminal counts as reached only when its list was actually read.
            session.item().reached = names.has_value();
            return names;
        },
        [this, done](const std::optional<Read>& names) {
            if (!names || !*names) {
                done(std::nullopt);
                return;
            }
            // The stored table is handed back, not the raw names, so the dialog shows what the
            // database kept.
            const app::StatusRowsResult stored =
                settings::StoreStatusNames(*m_context.database, **names);
            if (!stored.table)
                qCWarning(lcStatus) << "the status list read cannot be stored:" << stored.error;
            done(stored.table);
        });
    // ExchangeOnce does not call its done when the engine is busy. The callback is completed here
    // so the dialog gets its answer and enables its button again.
    if (!started)
        done(std::nullopt);
}

} // namespace tavrel::ui
