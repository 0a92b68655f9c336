#pragma once

#include "CommandOptions.h"
#include "TerminalRun.h"
#include "engine/Handlers.h"

#include <QString>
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

// A write of one setting to every chosen terminal: stoppable between terminals, and with
// `extendedOnly` sent only to the models that have the function (the others get their
// model line and count as failed).
engine::BatchHandler SettingsBatch(const char* name, engine::MessageRef startText,
                                   engine::MessageRef endText, engine::Operation operation,
                                   bool extendedOnly);

// A time of day written H:MM or HH:MM; an invalid time when it is neither.
QTime ParseClockTime(const QString& text);

} // namespace tavrel::cli
