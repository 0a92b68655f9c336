#pragma once

#include "SimTerminalState.h"
#include "protocol/AttendanceRecordPayload.h"

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrel::sim {

// Personnel numbers travel in five bytes.
inline constexpr std::uint64_t kMaxUserid = 0xFF'FFFF'FFFF;
// How a person was identified when a caller does not say: fingerprint 1.
inline constexpr std::uint8_t kDefaultAttFlag = 1;

// Stores a record as it stands, time value included; false when the terminal is full.
bool AppendRecord(SimTerminalState& state, const protocol::AttendanceRecord& record,
                  bool isNew = true);

// Stores a record at this wall-clock time, encoded the way the terminal's firmware stores
// times; false when that encoding cannot express the time or the terminal is full.
bool AddRecord(SimTerminalState& state, std::uint64_t userid, const QDateTime& time,
               std::uint8_t status = 0, std::uint8_t attFlag = kDefaultAttFlag,
               std::uint32_t workType = 0, bool isNew = true);

qsizetype NewRecordCount(const SimTerminalState& state);

// The records of one block of the record read, at most count of them, and the cursor moved
// past them. Nothing when the request cannot be served: an unknown sub-command, a count
// outside 1..kMaxRecordsPerBlock, or a continuation with no first block before it.
std::optional<std::vector<protocol::AttendanceRecord>>
ReadRecordBlock(SimTerminalState& state, std::uint8_t subCommand, int count);

// Marks the oldest count new records as read; returns how many there were to mark.
qsizetype MarkOldestNewRecordsRead(SimTerminalState& state, qsizetype count);

void ClearRecords(SimTerminalState& state);

} // namespace tavrel::sim
