/*
 * Runs a per-person terminal command over a selection of persons. WalkPairedSelection reads from
 * the database whether each selected person is paired with the session's terminal, skips those who
 * are not, and hands the rest to a step that the caller supplies. DownloadSelectedTemplates and
 * DeleteSelectedUsers supply those steps. Each step first turns the userid into a wire number
 * through WireNumber, which writes a line and skips the person when that fails. Finish runs only
 * when the whole walk completes; a stop, a failed pairing read or a failure that ends the command
 * skips it.
 */
#include "SelectedUsers.h"

#include "TerminalUserRows.h"
#include "UserMessages.h"
#include "UserTransfers.h"

namespace tavrel::personnel {
namespace {

// The person's number for the wire; a line names a person whose number cannot travel.
std::optional<std::uint32_t> WireNumber(terminal::TerminalSession& session,
                                        const PersonToSend& person) {
    // ParsePersonnelNumber gives either the number or a UserRefusal; the refusal's text follows
    // the userid on the line.
    const auto number = ParsePersonnelNumber(person.userid);
    if (const auto* refusal = std::get_if<UserRefusal>(&number)) {
        session.writeLine(person.userid + u' ' + UserRefusalText(*refusal));
        // Callers treat an empty result as "skip this person" and return true, so an unusable
        // userid never ends the command.
        return std::nullopt;
    }
    return std::get<std::uint32_t>(number);
}

// The job status carries the session's label in front of the message, while the session's result
// line gets the bare message.
void Finish(terminal::TerminalSession& session, const UserJob& job, const UserMessage& done) {
    job.setStatus(session.label() + done.text());
    session.writeResult(done.text());
}

} // namespace

// Both callers pass the selection's size as `maximum`, so the bar reaches its end exactly when the
// last person is handled.
bool WalkPairedSelection(terminal::TerminalSession& session, const UserJob& job,
                         const std::vector<PersonToSend>& selected, int maximum,
                         const std::function<bool(const PersonToSend&)>& each) {
    const QString& clientNumber = session.item().record.clientNumber;
    job.setProgress(0, maximum);
    for (std::size_t index = 0; index < selected.size(); ++index) {
        // The stop is checked before each person, so a person already started is finished and the
        // bar stays at the last count reached.
        if (!session.running())
            return false;
        const PersonToSend& person = selected[index];
        QString error;
        const auto paired = IsPaired(job.database, person.userid, clientNumber, &error);
        // An empty result means the pairing could not be read at all; that ends the walk, unlike a
        // person who is simply unpaired.
        if (!paired) {
            session.writeResult(kPersonsUnreadable.text() + error);
            return false;
        }
        // For example, with three persons selected and the second unpaired, `each` runs twice but
        // the progress still reads 1, 2, then 3.
        if (*paired && !each(person))
            return false;
        job.setProgress(int(index) + 1, maximum);
    }
    return true;
}

bool DownloadSelectedTemplates(terminal::TerminalSession& session, const UserJob& job,
                               const std::vector<PersonToSend>& selected) {
    const bool walked = WalkPairedSelection(
        session, job, selected, int(selected.size()), [&](const PersonToSend& person) {
            const auto number = WireNumber(session, person);
            if (!number)
                return true;
            for (const auto& [slot, failed] :
                 {std::pair{1, kDownloadFinger1Failed}, std::pair{2, kDownloadFinger2Failed}}) {
                if (DownloadTemplate(session, job.programFolder, *number, slot))
                    continue;
                session.writeLine(person.userid + failed.text());
                // When failures do not end the command, the second template is still tried after
                // the first one fails, and the walk goes on.
                if (job.endCommandOnFailure())
                    return false;
            }
            return true;
        });
    if (!walked)
        return false;
    Finish(session, job, kDownloadDone);
    return true;
}

bool DeleteSelectedUsers(terminal::TerminalSession& session, const UserJob& job,
                         const std::vector<PersonToSend>& selected) {
    bool pairingsRemoved = true;
    const bool walked = WalkPairedSelection(
        session, job, selected, int(selected.size()), [&](const PersonToSend& person) {
            const auto number = WireNumber(session, person);
            if (!number)
                return true;
            // The terminal is asked first, so a refused delete leaves the pairing in place and the
            // person still counts as paired.
            if (!DeleteTerminalUser(session, *number)) {
                session.writeLine(person.userid + kDeleteFailed.text());
                return !job.endCommandOnFailure();
            }
            QString error;
            if (!RemovePairing(job.database, person.userid, session.item().record.clientNumber,
                               &error)) {
                session.writeLine(person.userid + kPairingNotRemoved.text() + error);
                // A pairing that is not removed is reported but does not stop the walk; it only
                // changes what the function returns.
                pairingsRemoved = false;
            }
            return true;
        });
    if (!walked)
        return false;
    Finish(session, job, kDeleteDone);
    // The done message is shown even when a pairing removal failed, yet the caller then gets
    // false.
    return pairingsRemoved;
}

} // namespace tavrel::personnel
