#pragma once

#include "protocol/Frame.h"
#include "protocol/RecordCountsPayload.h"

#include <QByteArrayView>
#include <QDateTime>
#include <cstdint>
#include <optional>

namespace tavrel::fleet {

// What a terminal's exchanges in one turn tell about its memory and its record alarm: the
// counts it answered with (the first of the turn, and the last as the marks and clears sent
// after it changed them) and the alarm threshold it reported or accepted.
class TurnWatch {
public:
    void observe(std::uint8_t command, QByteArrayView data, const protocol::ReplyFrame& reply);

    const std::optional<protocol::RecordCounts>& firstCounts() const { return m_first; }
    const std::optional<protocol::RecordCounts>& lastCounts() const { return m_last; }
    const std::optional<int>& recordAlarm() const { return m_alarm; }
    // When the terminal last answered in this turn, well or not; invalid when it never did.
    const QDateTime& lastReply() const { return m_lastReply; }

private:
    std::optional<protocol::RecordCounts> m_first;
    std::optional<protocol::RecordCounts> m_last;
    std::optional<int> m_alarm;
    QDateTime m_lastReply;
};

// The record alarm threshold of a second parameter block (bytes 8 to 10, most significant
// first); nothing when the block is short or the field was left empty.
std::optional<int> RecordAlarmOf(QByteArrayView block);

} // namespace tavrel::fleet
