#pragma once

#include "OperationView.h"
#include "terminal/Message.h"
#include "terminal/TerminalSession.h"

#include <functional>
#include <optional>

namespace tavrel::engine {

// A text of section "Message": its key and the built-in default.
using MessageRef = terminal::Message;

using Operation = std::function<bool(terminal::TerminalSession&)>;

// Which records an operation downloads, so that the runner can note how many came.
enum class Download { None, NewRecords, AllRecords };

// What the runner shows for each terminal before connecting to it: in the status panel, and
// as a result line. The label goes before the text ("1[Front]读取考勤记录...") or after it
// ("恢复记录：1[Front]").
struct TerminalStartText {
    MessageRef text;
    bool labelFirst = true;
};

// A command applied to every checked terminal, one after another.
struct BatchHandler {
    const char* name;
    std::optional<MessageRef> startText;
    MessageRef endText;
    DefaultButton defaultButton = DefaultButton::Ok;
    Controls disabled;
    bool progressCountsTerminals = true; // false: the operation drives the progress bar
    bool stoppable = true;
    Operation before; // optional; a failure marks the terminal unreached and skips it
    Operation operation;
    std::optional<TerminalStartText> terminalStartText = std::nullopt;
    // A background pass (real-time monitoring): each terminal's start text and a stop show in
    // the status panel only, and an unreachable terminal only by its mark.
    bool quiet = false;
    // Every terminal of the list, checked or not (scheduled download).
    bool everyTerminal = false;
    // The end text is also written as a line.
    bool endLine = false;
    Download download = Download::None;
    // Reads only: changes neither the terminals nor the database, so leaves no audit row.
    bool readsOnly = false;
    // A terminal that could be asked counts as reached whatever the operation brought.
    bool reachedWhateverResult = false;
};

// A command for the one highlighted terminal of the list.
struct SelectedHandler {
    const char* name;
    std::optional<MessageRef> confirmation; // asked with Cancel as the default button
    Operation operation;
    bool readsOnly = false; // as for a batch
};

// The handlers of the terminal commands.
const BatchHandler& SyncTimeHandler();               // S_SyncTimeClick
const BatchHandler& InitialiseHandler();             // S_InitClick
const SelectedHandler& OpenDoorHandler();            // S_OpenDoorClick
const SelectedHandler& ClearAdministratorsHandler(); // S_ClearMGClick

} // namespace tavrel::engine
