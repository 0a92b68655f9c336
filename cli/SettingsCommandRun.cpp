/*
 * Helpers shared by the settings commands: the one-terminal option, key=value printing, running a
 * handler on one named terminal, writing a batch and then recording the setting in the machine
 * info file, building settings batches, and text-fit messages. RunOnNamedTerminal finds the
 * terminal among the run's items by its client number. WriteAndKeep runs the batch and calls keep
 * unless the batch returned the usage status.
 */
#include "SettingsCommandRun.h"

#include "ExitCode.h"
#include "settings/SettingsOperations.h"

#include <QTextStream>
#include <QTime>

namespace tavrel::cli {

Option OneTerminalOption() {
    return {.name = QStringLiteral("terminal"),
            .valueName = QStringLiteral("N"),
            .description = QStringLiteral("Terminal number."),
            .required = true,
            .range = kUnsigned32};
}

void PrintKeyValues(const KeyValues& values) {
    QTextStream out(stdout);
    for (const auto& [key, value] : values)
        out << key << '=' << value << '\n';
}

int RunOnNamedTerminal(TerminalRun& run, const ParsedOptions& options,
                       const engine::SelectedHandler& handler) {
    engine::TerminalList& items = run.items();
    // Only the first value is used. Items are matched by their clientNumber text, so the number is
    // turned into a decimal string first.
    const QList<qint64> named = options.integers(QStringLiteral("terminal"));
    if (named.isEmpty())
        return ExitUsage;
    const QString number = QString::number(named.first());
    const auto item =
        std::find_if(items.begin(), items.end(), [&number](const app::TerminalItem& i) {
            return i.record.clientNumber == number;
        });
    // An unknown number and a declined preparation both give the usage status; runSelected
    // receives the item's index in the list.
    if (item == items.end() || !run.runner().prepareSelected(handler))
        return ExitUsage;
    run.runner().runSelected(handler, items, int(item - items.begin()));
    return run.exitStatus();
}

int WriteAndKeep(const ParsedOptions& options, const engine::BatchHandler& handler,
                 const std::function<void(settings::MachineInfoFile&)>& keep) {
    int exitCode = ExitFailure;
    // When opening fails, exitCode holds the status that Open wrote.
    const auto run = TerminalRun::Open(options, &exitCode);
    return run ? WriteAndKeep(*run, handler, keep) : exitCode;
}

int WriteAndKeep(TerminalRun& run, const engine::BatchHandler& handler,
                 const std::function<void(settings::MachineInfoFile&)>& keep) {
    const int exitCode = run.runBatch(handler);
    // The usage status means the write was not confirmed. Any other result, even a failure at the
    // terminals, still updates the settings file.
    if (exitCode != ExitUsage) {
        settings::MachineInfoFile file(settings::MachineInfoPath(run.context().folder));
        keep(file);
    }
    return exitCode;
}

engine::BatchHandler SettingsBatch(const char* name, engine::MessageRef startText,
                                   engine::MessageRef endText, engine::Operation operation,
                                   bool extendedOnly) {
    engine::Operation before;
    // The check runs before the operation on each terminal, and only ModelCheck::Extended lets the
    // operation go on.
    if (extendedOnly) {
        before = [](terminal::TerminalSession& session) {
            return settings::CheckExtendedModel(session) == settings::ModelCheck::Extended;
        };
    }
    return engine::BatchHandler{.name = name,
                                .startText = startText,
                                .endText = endText,
                                .defaultButton = engine::DefaultButton::Ok,
                                .disabled = {},
                                .progressCountsTerminals = true,
                                .stoppable = true,
                                .before = std::move(before),
                                .operation = std::move(operation)};
}

QString TextFieldProblem(const protocol::TextFieldFit& fit, int maxBytes) {
    if (!fit.unheld.isEmpty())
        return QStringLiteral("holds %1, which the terminals' code page (%2) cannot hold")
            .arg(fit.unheld, QString::fromLatin1(protocol::kTerminalTextEncoding));
    return QStringLiteral("takes %1 bytes; a terminal keeps %2 at most")
        .arg(fit.bytes)
        .arg(maxBytes);
}

// A single H accepts one or two hour digits, so 8:05 and 08:05 both parse, while the minutes need
// two digits.
QTime ParseClockTime(const QString& text) {
    return QTime::fromString(text, QStringLiteral("H:mm"));
}

} // namespace tavrel::cli
