#pragma once

#include "BellSchedule.h"
#include "DoorAccess.h"
#include "MachineInfoFile.h"
#include "NetworkBlock.h"
#include "StatusList.h"
#include "TerminalMessages.h"
#include "TerminalParameters.h"
#include "terminal/TerminalSession.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What the settings dialogs and the command line do with one connected terminal. Every
// operation writes its result line ("[time]label text") to the session's log, exactly as
// named here; values that cannot be sent are refused before anything goes to the terminal.
namespace tavrel::settings {

// Both parameter blocks (the information read, then the second block). "Msg46" for a
// failed read.
std::optional<TerminalParameters> ReadParameters(terminal::TerminalSession& session);

struct LoadedParameters {
    TerminalParameters parameters;
    bool fromTerminal = false;
};
// What the parameters dialog shows: the terminal's values, or after a failed read (its
// "Msg46" line, then "Msg42") the settings file's. Marks the list item reached or not.
LoadedParameters LoadParameters(terminal::TerminalSession& session, const MachineInfoFile& file);

// Both blocks, then the settings file. A value out of range gives the refusal line naming
// the field and sends nothing. "Msg13" (advanced parameters) when the first block fails,
// which leaves the second unsent; "Msg13" when the second fails; "Msg14" when both went
// through, after which the file is written ("MachineInfoNotSaved" when it cannot be).
bool WriteParameters(terminal::TerminalSession& session, const TerminalParameters& parameters,
                     MachineInfoFile& file);
// A change of some parameters on a terminal that keeps the rest of its own: its parameters
// are read, changed and written back as WriteParameters does. A terminal that cannot be read
// gets its "Msg46" line and nothing is sent to it.
bool UpdateParameters(terminal::TerminalSession& session,
                      const std::function<TerminalParameters(const TerminalParameters&)>& change,
                      MachineInfoFile& file);

// "Msg123" when the block cannot be read.
std::optional<NetworkBlock> ReadNetwork(terminal::TerminalSession& session);
// Sends the block read with the changes; "Msg37" or "Msg36". An invalid address gives its
// own line ("Msg124", "Msg127", "Msg130", "Msg136") and sends nothing.
bool WriteNetwork(terminal::TerminalSession& session, const NetworkBlock& read,
                  const NetworkChanges& changes);

enum class ModelCheck { Extended, Other, Unread };
// Bell times, door access and messages exist on the extended models only. Reads the model
// (from the list item's cache when it holds one): "Msg165" when it cannot be read, "Msg99"
// followed by the model name when the model lacks these functions.
ModelCheck CheckExtendedModel(terminal::TerminalSession& session);

// The slots one by one ("Msg7" at the first that fails, the rest unsent; "Msg8" when all
// went through). Stops, without a line, when the operation is stopped.
bool WriteBellSchedule(terminal::TerminalSession& session, const std::vector<BellSlot>& schedule);

// "Msg10" or "Msg9".
bool WriteDoorTimeZone(terminal::TerminalSession& session, const DoorTimeZone& zone);
// "Msg12" or "Msg11".
bool WriteDoorGroup(terminal::TerminalSession& session, const DoorGroup& group);

// The names of the statuses in use; "Msg166" when the list cannot be read.
std::optional<QStringList> ReadStatusList(terminal::TerminalSession& session);
// `texts`: the `StatusText` of statuses 0 to 15. "Msg171" or "Msg170"; a name sent that a
// terminal cannot hold whole (CheckStatusNames) gets "StatusNameRefused" and nothing is sent.
bool WriteStatusList(terminal::TerminalSession& session, const QStringList& texts);
// The same on top of the terminal's own list, read first: a status `texts` leaves unnamed
// keeps the terminal's name. "Msg166" and nothing sent when the list cannot be read.
bool UpdateStatusList(terminal::TerminalSession& session, const QStringList& texts);

// The used slots; "Msg104" or "Msg103".
std::optional<std::vector<MessageSlot>> ReadMessageIndex(terminal::TerminalSession& session);
// One message with its text; no line.
std::optional<TerminalMessage> ReadMessage(terminal::TerminalSession& session, int slot);
// "Msg141" or "Msg140"; a message that cannot be encoded gets "Msg140" and is not sent.
bool AddMessage(terminal::TerminalSession& session, const TerminalMessage& message);
// One slot, or kAllMessageSlots; no line (the dialog shows its own box).
bool DeleteMessage(terminal::TerminalSession& session, int slot);

// The index, then each used slot's text; a text that cannot be read stays empty, gets its
// line ("MessageTextUnread" with the slot) and counts in `unread`, and the reading goes on.
// When the operation is stopped the remaining texts stay empty and count as unread.
std::optional<std::vector<MessageSlot>> ReadMessages(terminal::TerminalSession& session,
                                                     int* unread = nullptr);
// The slots in the order given, up to the first that fails or the operation's stop; how
// many were deleted.
int DeleteMessages(terminal::TerminalSession& session, const std::vector<int>& messageSlots);

} // namespace tavrel::settings
