#pragma once

#include "app/DatabaseConnection.h"
#include "terminal/TerminalSession.h"

namespace tavrel::records {

// The one-time repair of the records of 2011 and 2012 stored for a terminal with the legacy
// time encoding, which may have been stored one day late. Per terminal it is not done (no
// `T_UpdateClient` row), under way (rows held in `T_Checkinout`) or done.

// The repair window: records after the first and before the second stamp.
inline constexpr char kRepairWindowStart[] = "2011-01-01 00:00:00";
inline constexpr char kRepairWindowEnd[] = "2013-01-01 00:00:00";

// `PrepareRecordRepair`: decides the current terminal's `NewRecordsOnly`. A terminal with the
// seconds encoding or a finished repair reads new records only. Otherwise the window's stored
// records move into the holding table (unless records are held already: the rows a broken-off
// full download stored since are right and stay) and a full download follows. When the move cannot
// be made, nothing moves and this run reads new records only; the repair is tried next time.
void PrepareRecordRepair(terminal::TerminalSession& session,
                         const app::DatabaseConnection& connection);

// `FinishRecordRepair`: puts the held records back (a day earlier when at least two of three
// samples did not reappear in the fresh download, `downloaded` false counting as three
// misses) and lists the terminal as done. All or nothing: when the database refuses, the
// terminal stays under way and false is returned.
bool FinishRecordRepair(terminal::TerminalSession& session,
                        const app::DatabaseConnection& connection, bool downloaded);

} // namespace tavrel::records
