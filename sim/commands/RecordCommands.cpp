/*
 * Maps the record read, write and clear-or-mark commands onto the record helpers, checking that
 * each request has its exact length first and refusing any other size.
 */
#include "CommandTable.h"
#include "SimRecords.h"
#include "protocol/AttendanceRecordPayload.h"
#include "protocol/CommandCodes.h"

namespace tavrel::sim {
namespace {

constexpr qsizetype kReadRequestSize = 2;
constexpr qsizetype kMarkRequestSize = 4;

std::uint32_t markCount(const QByteArray& data) {
    // Bytes 1..3 of a mark request form a 24-bit big-endian count, so 00 01 2C gives 300; byte 0
    // holds the mark kind.
    return std::uint32_t(std::uint8_t(data[1])) << 16 | std::uint32_t(std::uint8_t(data[2])) << 8 |
           std::uint8_t(data[3]);
}

HandlerResult readRecords(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() != kReadRequestSize)
        return {kStatusRefused, {}};
    // The two request bytes are passed on unchanged; ReadRecordBlock decides what they mean, and
    // an empty result becomes a refusal.
    const auto block =
        ReadRecordBlock(state, std::uint8_t(request.data[0]), std::uint8_t(request.data[1]));
    if (!block)
        return {kStatusRefused, {}};
    return {kStatusSuccess, protocol::EncodeRecordBlock(*block)};
}

// Records written back by the program count as new: this terminal has not handed them over
// yet, and a download of new records that brings them back again does no harm, because
// stored records are never stored twice.
HandlerResult writeRecord(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() != protocol::kAttendanceRecordSize)
        return {kStatusRefused, {}};
    if (!AppendRecord(state, protocol::DecodeAttendanceRecord(request.data)))
        return {kStatusRefused, {}};
    return {};
}

HandlerResult clearOrMarkRecords(SimTerminalState& state, const protocol::Request& request) {
    if (request.data.size() != kMarkRequestSize)
        return {kStatusRefused, {}};
    const std::uint32_t count = markCount(request.data);
    switch (std::uint8_t(request.data[0])) {
    case protocol::RecordMark::ClearAll:
        // Clearing all accepts only a zero count; any other value is refused and nothing is
        // cleared.
        if (count != 0)
            return {kStatusRefused, {}};
        ClearRecords(state);
        return {};
    case protocol::RecordMark::MarkRead:
        // Marks that many new records as read, oldest first; the count is passed on without a
        // check here.
        MarkOldestNewRecordsRead(state, count);
        return {};
    case protocol::RecordMark::MarkNone:
        return {};
    default:
        // An unknown mark kind is refused even when its count is zero.
        return {kStatusRefused, {}};
    }
}

} // namespace

void AddRecordCommands(CommandTable& table) {
    table.add(protocol::Command::ReadRecords, readRecords);
    table.add(protocol::Command::WriteRecord, writeRecord);
    table.add(protocol::Command::ClearOrMarkRecords, clearOrMarkRecords);
}

} // namespace tavrel::sim
