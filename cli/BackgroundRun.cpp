#include "BackgroundRun.h"

#include "ExitCode.h"

namespace tavrel::cli {

std::optional<BackgroundRun> OpenBackgroundRun(const ParsedOptions& options, int* exitCode) {
    auto terminals = TerminalRun::Open(options, exitCode);
    if (!terminals)
        return std::nullopt;
    CliContext& context = terminals->context();
    if (!context.statuses) { // start-up has said why
        *exitCode = ExitFailure;
        return std::nullopt;
    }
    auto records =
        std::make_unique<engine::RecordRun>(*context.database, std::move(*context.statuses),
                                            context.settings.AutoDelRec, terminals->view());
    return BackgroundRun{std::move(terminals), std::move(records)};
}

} // namespace tavrel::cli
