/*
 * Defines the `status-list` command and its two sub-commands. `show` reads one terminal's status
 * list through ReadNamedTerminal and prints it as numbered key/value pairs. `set` takes the status
 * names from the database's status rows and checks them before any terminal is contacted. It then
 * writes them to the selected terminals as one batch run by TerminalRun.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "settings/SettingsOperations.h"
#include "settings/SettingsStorage.h"

namespace tavrel::cli {
namespace {

// The statuses in use, "status0=..." first.
int runShow(const ParsedOptions& options) {
    return ReadNamedTerminal<QStringList>(
        options, "status-list show", settings::ReadStatusList,
        [](const QStringList& names, TerminalRun&) {
            KeyValues values;
            // The key counts from zero in list order, so names {"In", "Out"} print as status0=In
            // and status1=Out.
            for (qsizetype status = 0; status < names.size(); ++status)
                values.append({QStringLiteral("status%1").arg(status), names[status]});
            PrintKeyValues(values);
        });
}

// The names of table Status over each terminal's own list: a status the table leaves unnamed
// keeps the terminal's name, as the table holds no name for it to send.
int runSet(const ParsedOptions& options) {
    int exitCode = ExitFailure;
    // Open stores the exit code for each refusal it returns null on, so exitCode can be returned
    // as it stands.
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    // Start-up has said why the status rows are missing.
    if (!run->context().statuses)
        return ExitFailure;
    const QStringList texts = settings::StatusTexts(*run->context().statuses);
    // The check runs before the batch, so one bad name stops the command with a usage error and no
    // terminal is written. The message names the refused status by index, with its text and the
    // size limit kStatusNameSize.
    if (const auto refusal = settings::CheckStatusNames(texts)) {
        return options.usageError(
            QStringLiteral("status%1 \"%2\" %3")
                .arg(refusal->status)
                .arg(refusal->text, TextFieldProblem(refusal->fit, settings::kStatusNameSize)));
    }
    return run->runBatch(SettingsBatch(
        "status-list set", {"Msg168", "设置终端状态列表..."}, {"Msg169", "设置终端状态列表完成"},
        [&texts](terminal::TerminalSession& session) {
            // The lambda holds texts by reference, so it must not be kept past the end of runSet.
            return settings::UpdateStatusList(session, texts);
        },
        false));
}

} // namespace

// Both sub-commands take their terminal and confirmation options from shared option builders.
Command StatusListCommand() {
    return {.name = QStringLiteral("status-list"),
            .summary = QStringLiteral("read or write the attendance status list of terminals"),
            .subCommands = {{.name = QStringLiteral("show"),
                             .summary = QStringLiteral("print the statuses one terminal offers"),
                             .options = {OneTerminalOption()},
                             .run = runShow},
                            {.name = QStringLiteral("set"),
                             .summary = QStringLiteral("write the status names of the database "
                                                       "to the terminals; statuses it leaves "
                                                       "unnamed keep each terminal's names"),
                             .options = {TerminalsOption(), YesOption()},
                             .run = runSet}}};
}

} // namespace tavrel::cli
