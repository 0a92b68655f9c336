#include "CommandTable.h"
#include "protocol/CommandCodes.h"

#include <algorithm>

namespace tavrel::sim {
namespace {

void appendCount(QByteArray& out, std::uint32_t count) {
    const std::uint32_t clamped = std::min(count, kMaxCount);
    out.append(static_cast<char>(clamped >> 16));
    out.append(static_cast<char>(clamped >> 8));
    out.append(static_cast<char>(clamped));
}

HandlerResult readRecordCounts(SimTerminalState& state, const protocol::Request&) {
    const RecordCounts& counts = state.counts;
    HandlerResult result;
    for (std::uint32_t count : {counts.users, counts.fingerprints, counts.passwords, counts.cards,
                                counts.allRecords, counts.newRecords})
        appendCount(result.data, count);
    return result;
}

} // namespace

void AddCountCommands(CommandTable& table) {
    table.add(protocol::Command::ReadRecordCounts, readRecordCounts);
}

} // namespace tavrel::sim
