/*
 * Builds and reads the data parts of the user and template commands. User blocks are a count byte
 * followed by fixed-size records whose size comes from `UserRecordSize(format)`, and only whole
 * records are ever split out. A write reply is turned into a `StoredMask`, read as a 16-bit mask,
 * most significant byte first. Template read, delete and write requests all begin with the encoded
 * personnel number and one slot byte. `EncodeStoredMask` and `DecodeTemplateWriteRequest` build
 * and read the terminal's side of the same layouts.
 */
#include "UserTransferPayload.h"

namespace tavrel::personnel {
namespace {

constexpr char kDeleteMarker = '\xFF';
// The number bytes plus the slot byte that begin every template request; a full template write is
// this header plus 338 bytes (344 in all).
constexpr int kTemplateRequestHeader = kPersonnelNumberSize + 1;

// Shared by the template read, write and delete requests, so all three keep the same
// number-then-slot layout.
QByteArray NumberAndSlot(std::uint32_t number, char slot) {
    QByteArray data = EncodePersonnelNumber(number);
    data.append(slot);
    return data;
}

} // namespace

QByteArray EncodeUserReadRequest(std::uint8_t mode, std::uint8_t count) {
    QByteArray data;
    data.append(static_cast<char>(mode));
    data.append(static_cast<char>(count));
    return data;
}

std::vector<QByteArrayView> SplitUserBlock(UserFormat format, QByteArrayView data) {
    std::vector<QByteArrayView> records;
    if (data.isEmpty())
        return records;
    const qsizetype size = UserRecordSize(format);
    // The count byte is read unsigned, so it ranges 0 to 255.
    const qsizetype claimed = static_cast<std::uint8_t>(data[0]);
    // Partial trailing bytes are dropped: a count byte of 3 followed by two whole records and half
    // a third gives 2 records.
    const qsizetype count = std::min(claimed, (data.size() - 1) / size);
    for (qsizetype i = 0; i < count; ++i)
        records.push_back(data.sliced(1 + i * size, size));
    return records;
}

std::vector<MemUser> DecodeUserBlock(UserFormat format, QByteArrayView data) {
    std::vector<MemUser> users;
    for (const QByteArrayView record : SplitUserBlock(format, data))
        users.push_back(*DecodeUserRecord(format, record));
    return users;
}

QByteArray EncodeUserBlock(const std::vector<QByteArray>& records) {
    QByteArray data;
    // The count byte is the vector's size; a batch holds 1 to 12 records.
    data.append(static_cast<char>(records.size()));
    for (const QByteArray& record : records)
        data += record;
    return data;
}

StoredMask InterpretUserWriteReply(std::uint8_t status, QByteArrayView data) {
    if (status == kTransferRefused)
        return {StoredMask::Kind::BatchFailed, 0};
    // The terminal says how much it kept by the low byte of the data length alone.
    if (status == 0 || (data.size() & 0xFF) == 0)
        return {StoredMask::Kind::AllStored, 0};
    // Missing bytes read as 0, so data of a single byte still yields a mask, with its low byte
    // zero.
    const auto byteAt = [&](int i) {
        return i < data.size() ? static_cast<std::uint8_t>(data[i]) : std::uint8_t(0);
    };
    // Example: status 2 with data {0x00, 0x05} gives mask 0x0005, so `stored(0)` and `stored(2)`
    // are true and every other index is false.
    return {StoredMask::Kind::Mask, std::uint16_t(byteAt(0) << 8 | byteAt(1))};
}

QByteArray EncodeStoredMask(std::uint16_t mask) {
    QByteArray data;
    // High byte first, matching `byteAt(0) << 8` in `InterpretUserWriteReply`.
    data.append(static_cast<char>(mask >> 8));
    data.append(static_cast<char>(mask & 0xFF));
    return data;
}

QByteArray EncodeTemplateReadRequest(std::uint32_t number, std::uint8_t slot) {
    return NumberAndSlot(number, static_cast<char>(slot));
}

QByteArray EncodeDeleteUserRequest(std::uint32_t number) {
    // A delete is the template request layout with the marker in the slot byte.
    return NumberAndSlot(number, kDeleteMarker);
}

TemplateReply InterpretTemplateReadReply(std::uint8_t status, QByteArrayView data) {
    // A refusal gives the default reply, whose kind is `Failed`.
    if (status == kTransferRefused)
        return {};
    // Any status other than 0 or the refusal means the slot is empty, which is not a failure.
    if (status != 0)
        return {TemplateReply::Kind::NoTemplate, {}};
    // A template cut short is no template to store.
    if (data.size() < kTemplateSize)
        return {};
    // Data longer than 338 bytes is cut to the first 338.
    return {TemplateReply::Kind::Template, data.first(kTemplateSize).toByteArray()};
}

QByteArray EncodeTemplateWriteRequest(std::uint32_t number, std::uint8_t slot,
                                      QByteArrayView templateBytes) {
    QByteArray data = NumberAndSlot(number, static_cast<char>(slot));
    // A longer template is cut to 338 bytes; a shorter one is padded with zero bytes by the resize
    // below. Either way the request is always 344 bytes, which is exactly what
    // `DecodeTemplateWriteRequest` accepts.
    data += templateBytes.first(std::min<qsizetype>(templateBytes.size(), kTemplateSize));
    data.resize(kTemplateRequestHeader + kTemplateSize, '\0');
    return data;
}

std::optional<TemplateWrite> DecodeTemplateWriteRequest(QByteArrayView data) {
    if (data.size() < kTemplateRequestHeader + kTemplateSize)
        return std::nullopt;
    // The slot is the byte right after the number, and the template is the 338 bytes after the
    // slot. Bytes past 344 are ignored.
    return TemplateWrite{DecodePersonnelNumber(data),
                         static_cast<std::uint8_t>(data[kPersonnelNumberSize]),
                         data.sliced(kTemplateRequestHeader, kTemplateSize).toByteArray()};
}

} // namespace tavrel::personnel
