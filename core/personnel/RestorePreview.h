#pragma once

#include "UserJob.h"
#include "UserRecord.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// What a restore would do to one user of a terminal.
enum class RestoreChange {
    Add,      // a paired person the terminal does not hold
    Change,   // a paired person the terminal holds with other values
    Leave,    // a paired person the terminal already holds as the restore would send them
    NotSent,  // a paired person a user record cannot carry; the restore refuses them
    Unpaired, // a terminal user the database knows, not paired with this terminal
    Unknown,  // a terminal user the database does not know
};

struct RestorePreviewLine {
    QString userid;
    RestoreChange change = RestoreChange::Leave;
    // For Change: "name", "password", "card", "group", "mode", "authority", "fingerprint1",
    // "fingerprint2"; for NotSent: the reason.
    QStringList details;

    friend bool operator==(const RestorePreviewLine&, const RestorePreviewLine&) = default;
};

// The word a line carries for its change: "add", "change", "leave", "not-sent", "unpaired",
// "unknown".
QString RestoreChangeWord(RestoreChange change);

// Which of a person's templates the restore would send (bit 0: fingerprint 1, bit 1:
// fingerprint 2): those with a template file.
using TemplatesOnFile = std::function<int(std::uint32_t number)>;

// Compares the persons a restore sends (`persons`, paired with the terminal) with the users
// the terminal holds. A person's values are compared as the terminal would hold them after
// the restore: encoded in the terminal's format and read back, so a name cut to ten bytes is
// no change. A fingerprint counts as a change when the restore would send a template the
// terminal does not hold; templates the terminal holds are not compared byte for byte.
// `templatesOnFile` is empty for terminals that take no templates. Persons come first, in
// the order given, then the terminal users no person matches, in the terminal's order.
std::vector<RestorePreviewLine> CompareRestore(UserFormat format,
                                               const std::vector<PersonToSend>& persons,
                                               const std::vector<MemUser>& held,
                                               const QSet<QString>& knownUserids,
                                               const TemplatesOnFile& templatesOnFile);

// Reads the current terminal's users and compares them with what a restore would send, writing
// nothing to the terminal, the database or the template files. Nothing when the persons or the
// terminal's users could not be read (a line says which).
std::optional<std::vector<RestorePreviewLine>>
PreviewRestore(terminal::TerminalSession& session, const UserJob& job, UserFormat format);

} // namespace tavrel::personnel
