#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace tavrel::protocol {

// The six counts a terminal reports in answer to the counts command, each carried as an
// unsigned 24-bit number, most significant byte first, in this order.
struct RecordCounts {
    std::int32_t UserCount = 0;
    std::int32_t FingerprintCount = 0;
    std::int32_t PasswordCount = 0;
    std::int32_t CardCount = 0;
    std::int32_t RecordCount = 0;
    std::int32_t NewRecordCount = 0;

    friend bool operator==(const RecordCounts&, const RecordCounts&) = default;
};

inline constexpr int kRecordCountsPayloadSize = 18;

// Reads the first 18 data bytes; nothing when fewer arrived.
std::optional<RecordCounts> DecodeRecordCounts(QByteArrayView data);
QByteArray EncodeRecordCounts(const RecordCounts& counts);

} // namespace tavrel::protocol
