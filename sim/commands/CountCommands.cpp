/*
 * Answers the record-count command with six three-byte big-endian counts: users, fingerprints,
 * passwords, cards, all records, then new records.
 */
#include "CommandTable.h"
#include "SimRecords.h"
#include "protocol/CommandCodes.h"

#include <algorithm>

namespace tavrel::sim {
namespace {

void appendCount(QByteArray& out, qsizetype count) {
    // Each count is clamped to 0..kMaxCount before it is sent; 0x123456 goes out as 12 34 56.
    const auto clamped = std::uint32_t(std::clamp<qsizetype>(count, 0, kMaxCount));
    out.append(static_cast<char>(clamped >> 16));
    out.append(static_cast<char>(clamped >> 8));
    out.append(static_cast<char>(clamped));
}

HandlerResult readRecordCounts(SimTerminalState& state, const protocol::Request&) {
    // Once a user list is kept, the user-side counts come from that list instead of the configured
    // counts.
    const RecordCounts counts = state.userList.kept ? CountUsers(state.userList) : state.counts;
    HandlerResult result;
    for (qsizetype count :
         {qsizetype(counts.users), qsizetype(counts.fingerprints), qsizetype(counts.passwords),
          qsizetype(counts.cards), state.records.size(), NewRecordCount(state)})
        appendCount(result.data, count);
    return result;
}

} // namespace

void AddCountCommands(CommandTable& table) {
    table.add(protocol::Command::ReadRecordCounts, readRecordCounts);
}

} // namespace tavrel::sim
