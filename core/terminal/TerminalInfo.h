#pragma once

#include "TerminalSession.h"
#include "protocol/RecordCountsPayload.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavrel::terminal {

// Reads the model name into the current terminal's `Model`; writes "Msg165" on failure.
bool ReadModel(TerminalSession& session);
// Takes the model from the list item's cache when it holds one; otherwise reads it and fills
// the cache.
bool ReadModelCached(TerminalSession& session);

// Reads the 16-byte terminal-information block (firmware version text, then the first
// parameter block) and sets `SecondsTimestamps` from the version; "Msg46" on failure.
std::optional<QByteArray> ReadTerminalInfo(TerminalSession& session);
// The firmware version from the list item's cache, or read and cached; sets
// `SecondsTimestamps` either way.
std::optional<QString> ReadFirmwareCached(TerminalSession& session);

// What the terminal-information dialog shows.
struct UnitInfo {
    protocol::RecordCounts counts;
    QString firmware; // as shown: without the zero bytes that pad a short text
};

// The dialog's reading: counts first, then the firmware version. Marks the list item as
// reached or not, as the dialog does. Nothing when either read fails ("Msg139" to show).
std::optional<UnitInfo> ReadUnitInfo(TerminalSession& session);

} // namespace tavrel::terminal
