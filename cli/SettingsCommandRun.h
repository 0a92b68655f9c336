#pragma once

#include "CommandOptions.h"
#include "ExitCode.h"
#include "TerminalRun.h"
#include "engine/Handlers.h"
#include "protocol/TextField.h"
#include "settings/MachineInfoFile.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace tavrel::cli {

// --terminal N given exactly once: the commands that read one terminal or talk to it alone.
Option OneTerminalOption();

using KeyValues = QList<std::pair<QString, QString>>;
// One "key=value" line each on standard output.
void PrintKeyValues(const KeyValues& values);

// The handler's operation on the first terminal --terminal named, after the handler's
// confirmation; the exit status.
int RunOnNamedTerminal(TerminalRun& run, const ParsedOptions& options,
                       const engine::SelectedHandler& handler);

// Reads the first terminal --terminal named and, when the read succeeded, prints what it
// gave; the exit status.
template <typename Value, typename Read, typename Print>
int ReadNamedTerminal(const ParsedOptions& options, const char* name, Read read, Print print) {
    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    std::optional<Value> value;
    const engine::SelectedHandler handler{name, std::nullopt,
                                          [&](terminal::TerminalSession& session) {
                                              value = read(session);
                                              return value.has_value();
                                          },
                                          true};
    exitCode = RunOnNamedTerminal(*run, options, handler);
    if (value)
        print(*value, *run);
    return exitCode;
}

// Writes to every chosen terminal, then keeps the setting in the settings file whatever the
// terminals answered (unless the write was not confirmed), as the settings dialogs do.
int WriteAndKeep(const ParsedOptions& options, const engine::BatchHandler& handler,
                 const std::function<void(settings::MachineInfoFile&)>& keep);
int WriteAndKeep(TerminalRun& run, const engine::BatchHandler& handler,
                 const std::function<void(settings::MachineInfoFile&)>& keep);

// A write of one setting to every chosen terminal: stoppable between terminals, and with
// `extendedOnly` sent only to the models that have the function (the others get their
// model line and count as failed).
engine::BatchHandler SettingsBatch(const char* name, engine::MessageRef startText,
                                   engine::MessageRef endText, engine::Operation operation,
                                   bool extendedOnly);

// Why a text does not fit a terminal's field of `maxBytes`, for a usage error: "takes 49
// bytes; a terminal keeps 48 at most", or the character its code page lacks.
QString TextFieldProblem(const protocol::TextFieldFit& fit, int maxBytes);

// A time of day written H:MM or HH:MM; an invalid time when it is neither.
QTime ParseClockTime(const QString& text);

} // namespace tavrel::cli
