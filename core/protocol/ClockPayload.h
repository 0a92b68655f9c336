#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <optional>

namespace tavrel::protocol {

inline constexpr int kClockPayloadSize = 6;

// The clock command's data: year − 2000 (modulo 256), month, day, hour, minute, second.
// Milliseconds are dropped.
QByteArray EncodeClockPayload(const QDateTime& localTime);

// Nothing for a wrong size or a date or time that does not exist.
std::optional<QDateTime> DecodeClockPayload(QByteArrayView data);

} // namespace tavrel::protocol
