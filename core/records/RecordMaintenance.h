#pragma once

#include "RecordDownload.h"

#include <QDateTime>

namespace tavrel::records {

// Two maintenance functions for field engineers: a test read of one block of new records and
// the write-back of stored records into a terminal.

// `ReadOneNewBlock`: reads at most one block of new records, stores it and marks as read
// exactly the records that arrived, once they are stored. One attempt, no repeat.
bool ReadOneNewBlock(terminal::TerminalSession& session, RecordJob& job);

// `WriteRecordToTerminal`: writes one record (verify mode fingerprint 1, status 0, work code
// 0), its time always in the seconds encoding. False for a time that encoding cannot carry.
bool WriteRecordToTerminal(terminal::TerminalSession& session, std::uint64_t userid,
                           const QDateTime& time);

// `RestoreRecordsToTerminal`: writes every stored record of every terminal, in storage order;
// the first refusal ends it. A record whose time the terminal cannot carry gets a line of
// its own and is passed over. Stops early when the operation is stopped.
bool RestoreRecordsToTerminal(terminal::TerminalSession& session, RecordJob& job);

} // namespace tavrel::records
