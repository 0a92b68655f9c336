#pragma once

#include "UserJob.h"
#include "UserMessages.h"
#include "UserRecord.h"

#include <vector>

namespace tavrel::personnel {

// One encoded person of a batch and the number their templates go under.
struct BatchEntry {
    std::uint32_t number = 0;
    QByteArray record;
};

// The messages of one sending command: restore ("Msg120", "Msg34") or upload ("Msg121",
// "Msg35").
struct SendingMessages {
    UserMessage batchFailed;
    UserMessage templateFailed;
};

// `SendBatchAndTemplates`: sends 1 to 12 records, then the templates of every person the
// terminal stored, unless `withTemplates` is false. A refused batch is one line and no
// templates; a person refused inside a batch is a line with the number in brackets. False
// when a failure ended the command (`AutoDisconnect`). The persons the terminal stored are
// added to `*storedCount` when given.
bool SendBatchAndTemplates(terminal::TerminalSession& session, const UserJob& job,
                           UserFormat format, const std::vector<BatchEntry>& batch,
                           const SendingMessages& messages, bool withTemplates,
                           int* storedCount = nullptr);

// `RestoreTerminalUsers`: sends every person paired with the current terminal, in batches of
// 12, with their templates. A person whose values a user record cannot carry is not sent:
// a line names them and why, and the others go on. A terminal that was sent persons and
// stored none of them fails, after its result line.
bool RestoreTerminalUsers(terminal::TerminalSession& session, const UserJob& job,
                          UserFormat format);

// `UploadSelectedUsers`: the same for the selected persons that are paired with the current
// terminal, in the order of the selection.
bool UploadSelectedUsers(terminal::TerminalSession& session, const UserJob& job, UserFormat format,
                         const std::vector<PersonToSend>& selected);

} // namespace tavrel::personnel
