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
    // For Change: "name", "password", "card", "department", "group", "mode", "authority",
    // "flags" (the flag byte's other bits and the reserved bytes), "fingerprint1",
    // "fingerprint2"; for a person the restore sends, also "fingerprint1-unreadable" and
    // "fingerprint2-unreadable", a template file the restore skips; for NotSent: the reason.
    QStringList details;

    friend bool operator==(const RestorePreviewLine&, const RestorePreviewLine&) = default;
};

// The word a line carries for its change: "add", "change", "leave", "not-sent", "unpaired",
// "unknown".
QString RestoreChangeWord(RestoreChange change);

// A person's template files, as slot bits (bit 0: fingerprint 1, bit 1: fingerprint 2):
// those the restore would send, and those it skips because it cannot read them.
struct TemplatesOnFile {
    int readable = 0;
    int unreadable = 0;
};
using TemplateFiles = std::function<TemplatesOnFile(std::uint32_t number)>;

// Compares the persons a restore sends (`persons`, paired with the terminal) with the user
// records the terminal holds (`held`, as it sent them). A person's record is compared byte
// for byte as the restore would send it, part by part, leaving out the fingerprint bytes the
// terminal fills itself: a name the terminal holds cut inside a character is a change even
// though it reads as the same text. A fingerprint counts as a change when the restore would
// send a template the terminal does not hold; templates the terminal holds are not compared
// byte for byte. `templateFiles` is empty for terminals that take no templates. Persons come
// first, in the order given, then the terminal users no person matches, in the terminal's
// order.
std::vector<RestorePreviewLine> CompareRestore(UserFormat format,
                                               const std::vector<PersonToSend>& persons,
                                               const std::vector<QByteArray>& held,
                                               const QSet<QString>& knownUserids,
                                               const TemplateFiles& templateFiles);

// Reads the current terminal's users and compares them with what a restore would send, writing
// nothing to the terminal, the database or the template files. Template files are read as the
// restore reads them. Nothing when the persons or the terminal's users could not be read (a
// line says which).
std::optional<std::vector<RestorePreviewLine>>
PreviewRestore(terminal::TerminalSession& session, const UserJob& job, UserFormat format);

} // namespace tavrel::personnel
