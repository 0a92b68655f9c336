#pragma once

#include "RecordStorage.h"
#include "terminal/TerminalSession.h"

#include <functional>

namespace tavrel::records {

// A damaged reply to a block is asked for again this many times at most.
inline constexpr int kMaxBlockRepeats = 3;

// What every download of one run shares: where blocks are stored (and whether real-time
// monitoring is on, see RecordStorage::setMonitor), the `AutoDelRec` setting and the
// progress bar, which the download drives itself.
struct RecordJob {
    RecordStorage& storage;
    bool autoDelRec = false;
    std::function<void(int position, int maximum)> progress;

    bool quiet() const { return storage.monitoring(); }
    void setProgress(int position, int maximum) const {
        if (progress)
            progress(position, maximum);
    }
};

// `ReadNewRecords`: downloads the terminal's new records and, once every one of them is
// durably stored, marks them read (or, with `AutoDelRec` and no record arrived meanwhile,
// clears the terminal). False when the download failed or was stopped. When the terminal
// stopped answering part-way, the whole blocks stored until then are marked read, so the
// next download goes on from there; a stop or a refusing database marks nothing.
bool ReadNewRecords(terminal::TerminalSession& session, RecordJob& job);

// `ReadAllRecords`: downloads every record the terminal holds, finishes the record repair
// when the terminal is in it, and acknowledges as above.
bool ReadAllRecords(terminal::TerminalSession& session, RecordJob& job);

// `MarkRecordsRead`: the oldest `count` new records become read. Writes no line.
bool MarkRecordsRead(terminal::TerminalSession& session, int count);

// `ClearTerminalRecords`: deletes every record on the terminal; "Msg117" on failure, "Msg116"
// on success unless `quiet`.
bool ClearTerminalRecords(terminal::TerminalSession& session, bool quiet = false);

} // namespace tavrel::records
