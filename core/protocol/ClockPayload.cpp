/*
 * Converts a local date and time to the six bytes of the clock command and back. The year travels
 * as an offset from 2000 kept to one byte, so decoding always yields a year from 2000 to 2255.
 */
#include "ClockPayload.h"

namespace tavrel::protocol {

namespace {
constexpr int kYearBase = 2000;
}

QByteArray EncodeClockPayload(const QDateTime& localTime) {
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    QByteArray data(kClockPayloadSize, '\0');
    // For example, 2024-03-15 10:30:45 encodes as 18 03 0F 0A 1E 2D, while 2300 wraps to 44 and
    // reads back as 2044.
    data[0] = static_cast<char>((date.year() - kYearBase) & 0xFF);
    data[1] = static_cast<char>(date.month());
    data[2] = static_cast<char>(date.day());
    data[3] = static_cast<char>(time.hour());
    data[4] = static_cast<char>(time.minute());
    data[5] = static_cast<char>(time.second());
    return data;
}

std::optional<QDateTime> DecodeClockPayload(QByteArrayView data) {
    if (data.size() != kClockPayloadSize)
        return std::nullopt;
    const auto byte = [&](int i) { return int(static_cast<std::uint8_t>(data[i])); };
    const QDate date(kYearBase + byte(0), byte(1), byte(2));
    const QTime time(byte(3), byte(4), byte(5));
    // Bytes such as month 13 or second 60 build an invalid QDate or QTime, and that gives nothing
    // rather than a corrected time.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace tavrel::protocol
