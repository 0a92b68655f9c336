/*
 * Encodes and decodes the terminal's 14-byte attendance record: user number (5 bytes), time (4),
 * identification flag (1), status (1) and work type (3), each number most significant byte first.
 * Record blocks are a count byte followed by records. The two request encoders build the data of
 * the record read and of the clear-or-mark command.
 */
#include "AttendanceRecordPayload.h"

namespace tavrel::protocol {
namespace {

void appendBigEndian(QByteArray& out, std::uint64_t value, int width) {
    // Writes only the low `width` bytes, high first, and drops any higher bits. Example: 1000 with
    // width 3 gives 00 03 E8.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

std::uint64_t readBigEndian(QByteArrayView bytes, int offset, int width) {
    // Does no bounds checking; `DecodeAttendanceRecord` checks the length before any read.
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

} // namespace

QByteArray EncodeAttendanceRecord(const AttendanceRecord& record) {
    QByteArray bytes;
    bytes.reserve(kAttendanceRecordSize);
    // Fields sit at offsets 0, 5, 9, 10 and 11, making 14 bytes in all.
    appendBigEndian(bytes, record.userid, 5);
    appendBigEndian(bytes, record.checkTime, 4);
    bytes.append(static_cast<char>(record.attFlag));
    bytes.append(static_cast<char>(record.status));
    appendBigEndian(bytes, record.workType, 3);
    return bytes;
}

AttendanceRecord DecodeAttendanceRecord(QByteArrayView bytes) {
    // Shorter input gives the all-zero default record.
    if (bytes.size() < kAttendanceRecordSize)
        return {};
    AttendanceRecord record;
    record.userid = readBigEndian(bytes, 0, 5);
    record.checkTime = std::uint32_t(readBigEndian(bytes, 5, 4));
    record.attFlag = static_cast<std::uint8_t>(bytes[9]);
    record.status = static_cast<std::uint8_t>(bytes[10]);
    record.workType = std::uint32_t(readBigEndian(bytes, 11, 3));
    return record;
}

std::vector<AttendanceRecord> DecodeRecordBlock(QByteArrayView data) {
    std::vector<AttendanceRecord> records;
    if (data.isEmpty())
        return records;
    const qsizetype claimed = static_cast<std::uint8_t>(data[0]);
    const qsizetype whole = (data.size() - 1) / kAttendanceRecordSize;
    // Example: 30 bytes with a count byte of 3 hold (30 − 1) / 14 = 2 whole records, so 2 are
    // decoded.
    const qsizetype count = std::min(claimed, whole);
    records.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        records.push_back(DecodeAttendanceRecord(
            data.sliced(1 + i * kAttendanceRecordSize, kAttendanceRecordSize)));
    return records;
}

QByteArray EncodeRecordBlock(const std::vector<AttendanceRecord>& records) {
    QByteArray data;
    // The count byte is the vector's size; a block holds up to 25 records.
    data.append(static_cast<char>(records.size()));
    for (const AttendanceRecord& record : records)
        data.append(EncodeAttendanceRecord(record));
    return data;
}

QByteArray EncodeRecordReadRequest(std::uint8_t subCommand, std::uint8_t count) {
    QByteArray data;
    data.append(static_cast<char>(subCommand));
    data.append(static_cast<char>(count));
    return data;
}

QByteArray EncodeRecordMarkRequest(std::uint8_t subCommand, std::uint32_t count) {
    QByteArray data;
    data.append(static_cast<char>(subCommand));
    // The count is sent in 3 bytes.
    appendBigEndian(data, count, 3);
    return data;
}

} // namespace tavrel::protocol
