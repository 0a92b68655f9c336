#pragma once

#include "TerminalItem.h"
#include "TerminalRecord.h"

#include <QSqlError>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::app {

class DatabaseConnection;

// Which terminals the list shows: every one, or one floor (0..4).
struct FloorFilter {
    std::optional<int> floor;
};

// The terminal list as the registry stores it, ordered by number as text ("10" before "2"),
// the order administrators have always seen. Nothing on a database failure.
std::optional<std::vector<TerminalRecord>> LoadTerminalRecords(const DatabaseConnection& db,
                                                               FloorFilter filter = {});

// The items of the list: after start-up nobody has been reached yet; a list rebuilt for a
// floor shows its terminals as reached.
std::optional<std::vector<TerminalItem>> LoadTerminalItems(const DatabaseConnection& db,
                                                           FloorFilter filter = {});

// What the terminal dialog proposes for a new terminal.
struct TerminalProposal {
    QString number; // also proposed as serial number and name
    int floorId = 0;
    int recStatus = kRecStatusAsReported;
};
TerminalProposal ProposeNewTerminal(const DatabaseConnection& db);

// What the administrator entered for one terminal.
struct TerminalInput {
    QString number;
    QString serial;
    QString name;
    int floorId = 0;
    int recStatus = kRecStatusAsReported;
    int linkMode = kLinkModeUsb;
    QString ipAddress; // network
    int comPort = 1;   // RS485
};

// The entry that reproduces a stored terminal: what the dialog shows when changing one.
TerminalInput TerminalInputFromRecord(const TerminalRecord& record);

enum class RegistryOutcome {
    Stored,
    Incomplete,    // number, serial number or name missing ("Msg85")
    Exists,        // the number or the serial number belongs to a terminal ("Msg86")
    BadNumber,     // the number is not a whole number a terminal list can hold
    BadSerial,     // the serial number cannot address a terminal
    BadField,      // floor, status, link mode or port out of range
    BadAddress,    // a network address without a host, with blanks, a numeric host that is
                   // not four decimal octets, or a bad port
    BadName,       // a name with a tab or line break, or longer than the registry holds
    NotFound,      // the terminal to change or delete is not registered
    DatabaseError, // nothing was changed
};

struct RegistryResult {
    RegistryOutcome outcome = RegistryOutcome::Stored;
    QSqlError error;       // DatabaseError only
    TerminalRecord record; // the stored row, Stored only
    bool ok() const { return outcome == RegistryOutcome::Stored; }
};

// True for the outcomes that refuse what was entered (as opposed to what the registry or the
// database holds): the entry must be corrected before it can be stored.
bool IsInputRefusal(RegistryOutcome outcome);

// A terminal or serial number as the registry keeps it: "007" and "7" are the same terminal.
QString CanonicalTerminalNumber(const QString& number);

// The message an outcome shows, in the active language; empty for Stored.
QString RegistryMessage(const RegistryResult& result);

// Checks the entry before anything is stored.
RegistryOutcome ValidateTerminalInput(const TerminalInput& input);

RegistryResult AddTerminal(const DatabaseConnection& db, const TerminalInput& input);
// The number identifies the terminal and cannot change.
RegistryResult ChangeTerminal(const DatabaseConnection& db, const TerminalInput& input);
// Removes the terminal and its pairings with persons; its attendance records stay.
RegistryResult DeleteTerminal(const DatabaseConnection& db, const QString& number);

// The stored network address of a terminal, for the dialog switching a terminal to the
// network link: only an address that contains a dot counts.
QString StoredNetworkAddress(const DatabaseConnection& db, const QString& number);

} // namespace tavrel::app
