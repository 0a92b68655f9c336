/*
 * Decodes and encodes the six counts as 3-byte big-endian fields. Both directions walk the same
 * table of member pointers, so they follow the same order.
 */
#include "RecordCountsPayload.h"

#include <array>

namespace tavrel::protocol {
namespace {

constexpr int kCountWidth = 3;
constexpr std::int32_t kMaxCount = 0xFFFFFF;

std::array<std::int32_t RecordCounts::*, 6> fields() {
    return {&RecordCounts::UserCount,     &RecordCounts::FingerprintCount,
            &RecordCounts::PasswordCount, &RecordCounts::CardCount,
            &RecordCounts::RecordCount,   &RecordCounts::NewRecordCount};
}

} // namespace

std::optional<RecordCounts> DecodeRecordCounts(QByteArrayView data) {
    // Bytes after the 18th are ignored.
    if (data.size() < kRecordCountsPayloadSize)
        return std::nullopt;
    RecordCounts counts;
    int offset = 0;
    for (const auto field : fields()) {
        std::int32_t value = 0;
        for (int i = 0; i < kCountWidth; ++i)
            value = value << 8 | static_cast<std::uint8_t>(data[offset + i]);
        counts.*field = value;
        offset += kCountWidth;
    }
    return counts;
}

QByteArray EncodeRecordCounts(const RecordCounts& counts) {
    QByteArray data;
    for (const auto field : fields()) {
        // Each value is clamped to what three bytes carry: -5 is sent as 0 and 20000000 as
        // 16777215.
        const std::int32_t value = std::clamp(counts.*field, 0, kMaxCount);
        data.append(static_cast<char>(value >> 16));
        data.append(static_cast<char>(value >> 8));
        data.append(static_cast<char>(value));
    }
    return data;
}

} // namespace tavrel::protocol
