#pragma once

#include "UserJob.h"
#include "UserRecord.h"

#include <optional>
#include <vector>

namespace tavrel::personnel {

// `BackupTerminalUsers`: reads every user of the current terminal in blocks of 12, then the
// templates each one holds, unless the terminal's family keeps no templates the program may
// move, and hands each user with its templates to a storage thread (BackupStoreThread) that
// merges them into the database (person and pairing) and the template files while the
// terminal is asked for the next one; the terminal's time is never spent waiting on the
// database, unless the storage is a whole queue behind. Persons are stored in batches: a
// batch's template files are made durable, then its rows are committed; whatever ends the
// backup, the persons handed over are stored on the way out. A user whose number the program
// cannot hold is skipped with a line; a user the database refuses gets a line with the number
// and the database's words, the others are stored all the same, and the terminal counts as
// failed; a database that cannot even begin a transaction ends the terminal's backup at that
// user. A template that cannot be read or written is a line, or with `AutoDisconnect` the end
// of the command.
bool BackupTerminalUsers(terminal::TerminalSession& session, const UserJob& job, UserFormat format);

// Reads the records of the terminal's `users` users block by block, as the terminal sent
// them; nothing when a block could not be had ("Msg17" written) or the command was stopped.
std::optional<std::vector<QByteArray>> ReadTerminalUsers(terminal::TerminalSession& session,
                                                         const UserJob& job, UserFormat format,
                                                         int users);

// `ReadUserBlock`: the records of one block of `count` users, mode 1 for the first block and 0
// for the others; a damaged reply is asked for again (mode 0x10) up to three times. Nothing
// when the block cannot be had; no line is written.
std::optional<std::vector<QByteArray>> ReadUserBlock(terminal::TerminalSession& session,
                                                     UserFormat format, bool firstBlock, int count);

} // namespace tavrel::personnel
