/*
 * Watches one turn's command and reply pairs and keeps what they reveal. Record counts come from
 * count replies and are adjusted by clear and mark commands sent after them. The alarm threshold
 * comes from parameter block 2 reads and writes. The first and last counts are both kept, so
 * callers can compare the two.
 */
#include "TurnWatch.h"

#include "protocol/AttendanceRecordPayload.h"
#include "protocol/CommandCodes.h"

#include <algorithm>

namespace tavrel::fleet {
namespace {
constexpr int kAlarmOffset = 8;
constexpr int kEmptyAlarm = 0xFFFFFF;
} // namespace

std::optional<int> RecordAlarmOf(QByteArrayView block) {
    if (block.size() < kAlarmOffset + 3)
        return std::nullopt;
    const auto byte = [&block](int i) { return int(std::uint8_t(block[kAlarmOffset + i])); };
    // The value is three bytes, most significant first, so 00 27 10 gives 10000.
    const int value = (byte(0) << 16) | (byte(1) << 8) | byte(2);
    return value == kEmptyAlarm ? std::nullopt : std::optional<int>(value);
}

void TurnWatch::observe(std::uint8_t command, QByteArrayView data,
                        const protocol::ReplyFrame& reply) {
    // The time is stamped before the answers check, so a reply that does not answer the command
    // still counts as a reply.
    m_lastReply = QDateTime::currentDateTime();
    if (!reply.answers(command))
        return;
    namespace c = protocol::Command;
    if (command == c::ReadRecordCounts) {
        if (const auto counts = protocol::DecodeRecordCounts(reply.data())) {
            if (!m_first)
                m_first = counts;
            m_last = counts;
        }
    } else if (command == c::ClearOrMarkRecords && m_last && data.size() >= 4) {
        // What the terminal was told to forget changes what it holds without a new count.
        const auto byte = [&data](int i) { return std::uint32_t(std::uint8_t(data[i])); };
        // Byte 0 of the command data picks the action, and bytes 1 to 3 are the count, most
        // significant first. Marking 8 as read when 5 are new leaves 0, not -3.
        const int count = int((byte(1) << 16) | (byte(2) << 8) | byte(3));
        if (byte(0) == protocol::RecordMark::ClearAll) {
            m_last->RecordCount = 0;
            m_last->NewRecordCount = 0;
        } else if (byte(0) == protocol::RecordMark::MarkRead) {
            m_last->NewRecordCount = std::max(0, m_last->NewRecordCount - count);
        }
    } else if (command == c::ReadParameterBlock2 || command == c::WriteParameterBlock2) {
        // A read takes the threshold from the reply, and a write takes it from the data that was
        // sent.
        const auto alarm = RecordAlarmOf(command == c::ReadParameterBlock2 ? reply.data() : data);
        if (alarm)
            m_alarm = alarm;
    }
}

} // namespace tavrel::fleet
