#pragma once

#include "UserJob.h"
#include "UserRecord.h"

#include <functional>
#include <vector>

namespace tavrel::personnel {

// Walks the selected persons that are paired with the current terminal, in order, and hands
// each to `each`; the progress bar advances once per selected person, paired or not. False
// when the command was stopped, `each` returned false (a failure that ends the command), or
// the pairings could not be read (a line says why).
bool WalkPairedSelection(terminal::TerminalSession& session, const UserJob& job,
                         const std::vector<PersonToSend>& selected, int maximum,
                         const std::function<bool(const PersonToSend&)>& each);

// `DownloadSelectedTemplates`: reads both templates of every selected person paired with the
// current terminal into the template files, whatever the terminal's family.
bool DownloadSelectedTemplates(terminal::TerminalSession& session, const UserJob& job,
                               const std::vector<PersonToSend>& selected);

// `DeleteSelectedUsers`: deletes every selected person paired with the current terminal
// from it and, once the terminal has answered, their pairing. The person's row and template
// files stay.
bool DeleteSelectedUsers(terminal::TerminalSession& session, const UserJob& job,
                         const std::vector<PersonToSend>& selected);

} // namespace tavrel::personnel
