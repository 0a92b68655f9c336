/*
 * Runs each terminal command by picking an engine handler from the command's name. runOperation
 * either picks a batch handler (sync-time, init, and download, clear-records and write-back),
 * which the TerminalRun runs once over the checked terminals, or a selected handler (open-door,
 * clear-admins, info, test-read), which runs on each checked terminal in list order. The record
 * commands get their handlers from a RecordRun, which is built from the context's database and
 * status rows. OperationCommands builds the command table; every entry shares runOperation, which
 * tells the commands apart by their command path.
 */
#include "OperationCommand.h"

#include "ExitCode.h"
#include "TerminalRun.h"
#include "app/ActiveLanguage.h"
#include "engine/RecordHandlers.h"
#include "terminal/TerminalInfo.h"

namespace tavrel::cli {
namespace {

// Used both in the command table and in runOperation's dispatch, so a rename here changes both
// sides together.
const QString kDownload = QStringLiteral("download");
const QString kClearRecords = QStringLiteral("clear-records");
const QString kTestRead = QStringLiteral("test-read");
const QString kWriteBack = QStringLiteral("write-back");

// These four commands get their handlers from a RecordRun instead of from a fixed engine handler.
bool isRecordCommand(const QString& command) {
    return command == kDownload || command == kClearRecords || command == kTestRead ||
           command == kWriteBack;
}

// Builds one space-joined line of captioned counts followed by the trimmed firmware text. Each
// caption comes from the active language's FrmUnitInfo section, with the built-in text as the
// fallback.
QString unitInfoText(const terminal::UnitInfo& info) {
    const auto caption = [](const char* key, const char* defaultText) {
        return app::LangText(QStringLiteral("FrmUnitInfo"), QString::fromLatin1(key),
                             QString::fromUtf8(defaultText));
    };
    const auto& c = info.counts;
    return QStringList{
        caption("Lbl_E_Users.Caption", "员工数：") + QString::number(c.UserCount),
        caption("Lbl_E_Fingers.Caption", "指纹数：") + QString::number(c.FingerprintCount),
        caption("Lbl_E_Passwords.Caption", "密码数：") + QString::number(c.PasswordCount),
        caption("Lbl_E_Cards.Caption", "卡数：") + QString::number(c.CardCount),
        caption("Lbl_E_NewRecords.Caption", "新记录数：") + QString::number(c.NewRecordCount),
        caption("Lbl_E_AllRecords.Caption", "总记录数：") + QString::number(c.RecordCount),
        caption("Lbl_E_Firmware.Caption", "固件版本：") + info.firmware.trimmed()}
        .join(u' ');
}

// `info` as a selected-terminal command: the information dialog's reading, shown as a line.
const engine::SelectedHandler& unitInfoHandler() {
    // Built once, on the first call. The reader writes either the information line or the Msg139
    // failure text as the terminal's result, and it reports success only when the information
    // could be read.
    static const engine::SelectedHandler handler{
        "S_UnitInfoClick", std::nullopt,
        [](terminal::TerminalSession& session) {
            const auto info = terminal::ReadUnitInfo(session);
            session.writeResult(
                info ? unitInfoText(*info)
                     : terminal::MessageText("Msg139", QStringLiteral("获取终端信息失败！")));
            return info.has_value();
        },
        true};
    return handler;
}

// A name that matches none of these branches leaves both pointers null; for the four record
// commands, the record branch below sets one of them.
int runOperation(const ParsedOptions& options) {
    const QString& command = options.commandPath();
    const engine::BatchHandler* batch = nullptr;
    const engine::SelectedHandler* selected = nullptr;
    if (command == QLatin1String("sync-time"))
        batch = &engine::SyncTimeHandler();
    else if (command == QLatin1String("init"))
        batch = &engine::InitialiseHandler();
    else if (command == QLatin1String("open-door"))
        selected = &engine::OpenDoorHandler();
    else if (command == QLatin1String("clear-admins"))
        selected = &engine::ClearAdministratorsHandler();
    else if (command == QLatin1String("info"))
        selected = &unitInfoHandler();

    int exitCode = ExitFailure;
    // When Open fails it has already set exitCode, and that code becomes the command's result.
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    engine::TerminalList& items = run->items();
    if (!run->terminalsNamed() && command == kTestRead) {
        // The test read takes the first terminal of the list unless told otherwise.
        for (std::size_t index = 0; index < items.size(); ++index)
            items[index].checked = index == 0;
    }

    std::unique_ptr<engine::RecordRun> recordRun;
    if (isRecordCommand(command)) {
        CliContext& context = run->context();
        // Start-up has said why the status rows are missing.
        if (!context.statuses)
            return ExitFailure;
        // The status rows are moved into the RecordRun, so context.statuses must not be used
        // afterwards. recordRun stays alive to the end of the function, which keeps the handlers
        // that batch or selected point into valid while they run.
        recordRun =
            std::make_unique<engine::RecordRun>(*context.database, std::move(*context.statuses),
                                                context.settings.AutoDelRec, run->view());
        const engine::RecordHandlers& handlers = recordRun->handlers;
        if (command == kDownload)
            batch =
                options.isSet(QStringLiteral("new")) ? &handlers.readNew() : &handlers.readAll();
        else if (command == kClearRecords)
            batch = &handlers.clear();
        else if (command == kWriteBack)
            batch = &handlers.writeBack();
        else
            selected = &handlers.testRead();
    }
    // A batch command returns whatever runBatch reports, and it skips the terminal check and
    // preparation below.
    if (batch)
        return run->runBatch(*batch);

    engine::OperationRunner& runner = run->runner();
    // With no terminal checked, the command gives the notice and the usage exit code before
    // anything is prepared.
    if (engine::OperationRunner::CountCheckedTerminals(items) == 0) {
        run->view().showNotice(terminal::MessageText("Msg40", QStringLiteral("尚未选择考勤机！")));
        return ExitUsage;
    }
    // Preparation runs once, before the first terminal; if it fails, no terminal is touched.
    if (!runner.prepareSelected(*selected))
        return ExitUsage;
    // The interruption flag is checked between terminals. Unchecked entries are skipped, but their
    // index is still passed, so the handler sees the terminal's position in the full list.
    for (int index = 0; index < int(items.size()) && !run->interrupted(); ++index) {
        if (items[std::size_t(index)].checked)
            runner.runSelected(*selected, items, index);
    }
    return run->exitStatus();
}

// The plain commands take only the terminals option and --yes.
Command operation(const QString& name, const QString& summary) {
    return {.name = name,
            .summary = summary,
            .options = {TerminalsOption(), YesOption()},
            .run = runOperation};
}

} // namespace

std::vector<Command> OperationCommands() {
    // download replaces the default options so that --new and --all come first; its choice group
    // requires one of the two.
    Command download = operation(kDownload, QStringLiteral("store the records of the terminals"));
    download.options = {
        {.name = QStringLiteral("new"), .description = QStringLiteral("New records.")},
        {.name = QStringLiteral("all"), .description = QStringLiteral("All records.")},
        TerminalsOption(),
        YesOption()};
    download.choices = {
        {.names = {QStringLiteral("new"), QStringLiteral("all")}, .required = true}};
    return {
        operation(QStringLiteral("sync-time"),
                  QStringLiteral("set the clocks of the terminals to this PC's clock")),
        operation(QStringLiteral("init"), QStringLiteral("initialise the terminals")),
        operation(QStringLiteral("open-door"), QStringLiteral("open the door of each terminal")),
        operation(QStringLiteral("clear-admins"),
                  QStringLiteral("clear the administrators of each terminal")),
        operation(QStringLiteral("info"),
                  QStringLiteral("show the counts and firmware version of each terminal")),
        download,
        operation(kClearRecords, QStringLiteral("delete the records on the terminals")),
        operation(kTestRead, QStringLiteral("store one block of new records of one terminal")),
        operation(kWriteBack, QStringLiteral("write every stored record into the terminals")),
    };
}

} // namespace tavrel::cli
