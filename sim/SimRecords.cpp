/*
 * Keeps a terminal's attendance records as a list in arrival order, each flagged new until it is
 * marked read, and serves the block-by-block record read. In ReadRecordBlock, FirstOfAll and
 * FirstOfNew start at the first of all records or of the new ones. NextBlock and SameBlockAgain
 * continue from the cursor that takeBlock leaves in state.recordCursor. ClearRecords resets that
 * cursor together with the list.
 */
#include "SimRecords.h"

#include "protocol/RecordTime.h"

#include <algorithm>

namespace tavrel::sim {
namespace {

using protocol::AttendanceRecord;

// The index of the oldest new record, or records.size() when no record is new.
qsizetype firstNewPosition(const SimTerminalState& state) {
    const auto found = std::find_if(state.records.cbegin(), state.records.cend(),
                                    [](const SimRecord& stored) { return stored.isNew; });
    return found - state.records.cbegin();
}

// Takes up to count records from position from on and makes them the cursor's last block.
std::vector<AttendanceRecord> takeBlock(SimTerminalState& state, bool newOnly, qsizetype from,
                                        int count) {
    std::vector<AttendanceRecord> block;
    const qsizetype size = state.records.size();
    // Clamping means a cursor beyond the end reads nothing. Example: with records old, new, old,
    // new, new, newOnly from 1 with count 2 takes positions 1 and 3, and the cursor becomes
    // blockStart 1, blockEnd 4.
    from = std::clamp<qsizetype>(from, 0, size);
    // An empty block leaves the end where the search began, so records that arrive later
    // are found by the next continuation.
    qsizetype end = from;
    for (qsizetype at = from; at < size && int(block.size()) < count; ++at) {
        const SimRecord& stored = state.records[at];
        if (newOnly && !stored.isNew)
            continue;
        block.push_back(stored.record);
        end = at + 1;
    }
    state.recordCursor = {true, newOnly, from, end};
    return block;
}

} // namespace

bool AppendRecord(SimTerminalState& state, const AttendanceRecord& record, bool isNew) {
    if (state.records.size() >= kMaxStoredRecords)
        return false;
    state.records.append({record, isNew});
    return true;
}

bool AddRecord(SimTerminalState& state, std::uint64_t userid, const QDateTime& time,
               std::uint8_t status, std::uint8_t attFlag, std::uint32_t workType, bool isNew) {
    const auto checkTime = protocol::EncodeRecordTime(time, state.recordTimeEncoding());
    // Stores nothing when the firmware's encoding cannot hold this time or the userid does not fit
    // in five bytes.
    if (!checkTime || userid > kMaxUserid)
        return false;
    return AppendRecord(state, {userid, *checkTime, attFlag, status, workType}, isNew);
}

qsizetype NewRecordCount(const SimTerminalState& state) {
    return std::count_if(state.records.cbegin(), state.records.cend(),
                         [](const SimRecord& stored) { return stored.isNew; });
}

std::optional<std::vector<AttendanceRecord>> ReadRecordBlock(SimTerminalState& state,
                                                             std::uint8_t subCommand, int count) {
    if (count < 1 || count > protocol::kMaxRecordsPerBlock)
        return std::nullopt;
    // Copied first, because takeBlock overwrites state.recordCursor and the continuations need its
    // old values.
    const RecordReadCursor cursor = state.recordCursor;
    switch (subCommand) {
    case protocol::RecordRead::FirstOfAll:
        return takeBlock(state, false, 0, count);
    case protocol::RecordRead::FirstOfNew:
        return takeBlock(state, true, firstNewPosition(state), count);
    case protocol::RecordRead::NextBlock:
        if (!cursor.active)
            return std::nullopt;
        return takeBlock(state, cursor.newOnly, cursor.blockEnd, count);
    case protocol::RecordRead::SameBlockAgain:
        if (!cursor.active)
            return std::nullopt;
        return takeBlock(state, cursor.newOnly, cursor.blockStart, count);
    default:
        return std::nullopt;
    }
}

// Walks from the front, which is oldest first because records are only appended. With fewer than
// count new records, all of them are marked and that smaller number is returned.
qsizetype MarkOldestNewRecordsRead(SimTerminalState& state, qsizetype count) {
    qsizetype marked = 0;
    for (SimRecord& stored : state.records) {
        if (marked >= count)
            break;
        if (stored.isNew) {
            stored.isNew = false;
            ++marked;
        }
    }
    return marked;
}

void ClearRecords(SimTerminalState& state) {
    state.records.clear();
    state.recordCursor = {};
}

} // namespace tavrel::sim
