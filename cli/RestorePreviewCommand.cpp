/*
 * Runs the restore preview as a read-only batch over the chosen terminals. On each terminal it
 * selects the user format and asks PreviewRestore what restoring the job would do. It then prints
 * one tab-separated line per result, starting with the terminal number, and flushes after each
 * terminal. If the format or the preview fails, the operation returns false for that terminal.
 * When no terminal is checked, TerminalRun::runBatch takes the run instead of the runner.
 */
#include "RestorePreviewCommand.h"

#include "ExitCode.h"
#include "TabSeparated.h"
#include "personnel/RestorePreview.h"
#include "personnel/UserFormatSelection.h"

#include <QTextStream>

namespace tavrel::cli {

int RunRestorePreview(TerminalRun& run, const personnel::UserJob& job) {
    QTextStream out(stdout);
    const engine::BatchHandler preview{
        .name = "RestorePreview",
        .startText = std::nullopt,
        .endText = {"Msg69", "恢复人员完成"},
        .disabled = {},
        .before = {},
        .operation =
            [&job, &out](terminal::TerminalSession& session) {
                const auto format = personnel::SelectUserFormat(session);
                const auto lines =
                    format ? personnel::PreviewRestore(session, job, *format) : std::nullopt;
                if (!lines)
                    return false;
                const QString terminal = session.item().record.clientNumber;
                for (const auto& line : *lines)
                    out << TabSeparated({terminal, line.userid,
                                         personnel::RestoreChangeWord(line.change),
                                         line.details.join(u',')})
                        << '\n';
                out.flush();
                return true;
            },
        .readsOnly = true};
    // Nothing is written, so nothing is confirmed; with no terminal checked the batch's own
    // preparation says so.
    if (engine::OperationRunner::CountCheckedTerminals(run.items()) == 0)
        return run.runBatch(preview);
    run.runner().runBatch(preview, run.items());
    return run.exitStatus();
}

} // namespace tavrel::cli
