#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>

namespace tavrel::protocol {

// How a terminal's firmware stores record times: seconds since 2000-01-02 00:00:00, or the
// legacy calendar of older firmware.
enum class RecordTimeEncoding { Legacy, Seconds };

// Record times are wall-clock times without a zone. They are carried as QDateTime in UTC so
// that no daylight-saving rule can move or invalidate a time the terminal recorded.
QDateTime DecodeRecordTime(std::uint32_t value, RecordTimeEncoding encoding);

// The value a terminal would store for this time; nothing for a time the encoding cannot
// express (before its epoch, too late, or a day the legacy calendar skips).
std::optional<std::uint32_t> EncodeRecordTime(const QDateTime& time, RecordTimeEncoding encoding);

} // namespace tavrel::protocol
