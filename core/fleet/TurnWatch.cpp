#include "TurnWatch.h"

#include "protocol/CommandCodes.h"

namespace tavrel::fleet {
namespace {
constexpr int kAlarmOffset = 8;
constexpr int kEmptyAlarm = 0xFFFFFF;
} // namespace

std::optional<int> RecordAlarmOf(QByteArrayView block) {
    if (block.size() < kAlarmOffset + 3)
        return std::nullopt;
    const auto byte = [&block](int i) { return int(std::uint8_t(block[kAlarmOffset + i])); };
    const int value = (byte(0) << 16) | (byte(1) << 8) | byte(2);
    return value == kEmptyAlarm ? std::nullopt : std::optional<int>(value);
}

void TurnWatch::observe(std::uint8_t command, QByteArrayView data,
                        const protocol::ReplyFrame& reply) {
    if (!reply.answers(command))
        return;
    namespace c = protocol::Command;
    if (command == c::ReadRecordCounts) {
        if (const auto counts = protocol::DecodeRecordCounts(reply.data())) {
            if (!m_first)
                m_first = counts;
            m_last = counts;
        }
    } else if (command == c::ReadParameterBlock2 || command == c::WriteParameterBlock2) {
        const auto alarm = RecordAlarmOf(command == c::ReadParameterBlock2 ? reply.data() : data);
        if (alarm)
            m_alarm = alarm;
    }
}

} // namespace tavrel::fleet
