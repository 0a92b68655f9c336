#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace tavrel::protocol {

// One attendance record as terminals keep and send it: 14 bytes, numbers most significant
// byte first.
struct AttendanceRecord {
    std::uint64_t userid = 0;    // 5 bytes
    std::uint32_t checkTime = 0; // encoded by the firmware's record time encoding
    std::uint8_t attFlag = 0;    // how the person was identified: bit 0/1 fingerprint 1/2,
                                 // bit 2 password, bit 3 card
    std::uint8_t status = 0;     // index into the status table
    std::uint32_t workType = 0;  // 3 bytes

    friend bool operator==(const AttendanceRecord&, const AttendanceRecord&) = default;
};

inline constexpr int kAttendanceRecordSize = 14;
inline constexpr int kMaxRecordsPerBlock = 25;

// Sub-commands of the record read (0x40).
namespace RecordRead {
inline constexpr std::uint8_t NextBlock = 0x00;
inline constexpr std::uint8_t FirstOfAll = 0x01;
inline constexpr std::uint8_t FirstOfNew = 0x02;
inline constexpr std::uint8_t SameBlockAgain = 0x10;
} // namespace RecordRead

// Sub-commands of the clear-or-mark command (0x4E).
namespace RecordMark {
inline constexpr std::uint8_t ClearAll = 0x00;
inline constexpr std::uint8_t MarkNone = 0x01;
inline constexpr std::uint8_t MarkRead = 0x02;
} // namespace RecordMark

QByteArray EncodeAttendanceRecord(const AttendanceRecord& record);
// Exactly 14 bytes are read; shorter input gives a zero record.
AttendanceRecord DecodeAttendanceRecord(QByteArrayView bytes);

// A block as the record read answers it: a count byte, then that many records. Only records
// that arrived whole are decoded, whatever the count byte claims.
std::vector<AttendanceRecord> DecodeRecordBlock(QByteArrayView data);
QByteArray EncodeRecordBlock(const std::vector<AttendanceRecord>& records);

QByteArray EncodeRecordReadRequest(std::uint8_t subCommand, std::uint8_t count);
QByteArray EncodeRecordMarkRequest(std::uint8_t subCommand, std::uint32_t count);

} // namespace tavrel::protocol
