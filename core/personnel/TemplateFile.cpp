/*
 * Converts a fingerprint template between its two halves and the file format that stores them: two
 * framed packets, each holding one half and a 16-bit sum, escaped so that the boundary byte 0xC0
 * appears only at the edges. EncodeTemplateFile builds the two packets with AppendPacket and
 * AppendEscaped. DecodeTemplateFile undoes the escaping, checks both sums and cuts out the two
 * halves. WriteTemplateFile and ReadTemplateFile wrap these around a file, and TemplateFilePath
 * names that file from the program folder, person number and slot.
 */
#include "TemplateFile.h"

#include "UserTransferPayload.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace tavrel::personnel {
namespace {

constexpr std::uint8_t kBoundary = 0xC0;
constexpr std::uint8_t kEscape = 0xDB;
constexpr std::uint8_t kEscapedBoundary = 0xDC;
constexpr std::uint8_t kEscapedEscape = 0xDD;
constexpr std::uint8_t kFirstPacketType = 0x02;
constexpr std::uint8_t kSecondPacketType = 0x08;
constexpr int kHeaderZeros = 5;
constexpr int kPacketSize = 180;
// Decoded, each packet is 1 boundary + 1 type + 5 zeros + 1 length + 169 data + 2 sum + 1 boundary
// = 180 bytes, and a file is two of them.
constexpr int kFileSize = 2 * kPacketSize;
// The data starts after the boundary, type, five zeros and length byte: 1 + 1 + 5 + 1 = 8.
constexpr int kDataOffset = 8;
// Files are decoded into a buffer of this size; anything longer is not one of ours.
constexpr int kMaxDecodedSize = 512;

void AppendEscaped(QByteArray& out, std::uint8_t byte) {
    if (byte == kBoundary) {
        out.append(char(kEscape)).append(char(kEscapedBoundary));
    } else if (byte == kEscape) {
        out.append(char(kEscape)).append(char(kEscapedEscape));
    } else {
        out.append(char(byte));
    }
}

void AppendPacket(QByteArray& out, std::uint8_t type, QByteArrayView half) {
    // The sum starts with the type and the length byte, so that both are covered; for the first
    // packet it starts at 2 + 169 = 171. The zeros add nothing to it.
    std::uint16_t sum = type + kTemplateHalfSize;
    out.append(char(kBoundary)).append(char(type)).append(kHeaderZeros, '\0');
    out.append(char(kTemplateHalfSize));
    // A half shorter than the template half is padded with zeros; bytes beyond it are ignored.
    for (qsizetype i = 0; i < kTemplateHalfSize; ++i) {
        const std::uint8_t byte = i < half.size() ? std::uint8_t(half[i]) : 0;
        sum = std::uint16_t(sum + byte);
        AppendEscaped(out, byte);
    }
    // Like the data, the high and low bytes of the sum are escaped, because either may equal 0xC0
    // or 0xDB.
    AppendEscaped(out, std::uint8_t(sum >> 8));
    AppendEscaped(out, std::uint8_t(sum & 0xFF));
    out.append(char(kBoundary));
}

// An escape byte marks the next 0xDC or 0xDD, however many other bytes come between.
QByteArray Unescape(QByteArrayView file) {
    QByteArray out;
    out.reserve(file.size());
    bool marked = false;
    for (const char c : file) {
        const auto byte = std::uint8_t(c);
        if (byte == kEscape) {
            marked = true;
        } else if (marked && byte == kEscapedBoundary) {
            out.append(char(kBoundary));
            marked = false;
        } else if (marked && byte == kEscapedEscape) {
            out.append(char(kEscape));
            marked = false;
        } else {
            out.append(c);
        }
    }
    return out;
}

bool SumMatches(const QByteArray& bytes, qsizetype first, qsizetype last) {
    std::uint16_t sum = 0;
    for (qsizetype i = first; i <= last; ++i)
        sum = std::uint16_t(sum + std::uint8_t(bytes[i]));
    // The two bytes after `last` hold the stored sum, high byte first.
    return sum == (std::uint8_t(bytes[last + 1]) << 8 | std::uint8_t(bytes[last + 2]));
}

} // namespace

// For example, folder "/p", number 42 and slot 1 give "/p/Template/42_1.qorv".
QString TemplateFilePath(const QString& programFolder, std::uint32_t number, int slot) {
    return QDir(programFolder)
        .filePath(QStringLiteral("Template/%1_%2.qorv").arg(number).arg(slot));
}

QByteArray EncodeTemplateFile(QByteArrayView firstHalf, QByteArrayView secondHalf) {
    QByteArray file;
    file.reserve(kFileSize + 16);
    AppendPacket(file, kFirstPacketType, firstHalf);
    AppendPacket(file, kSecondPacketType, secondHalf);
    return file;
}

std::optional<QByteArray> DecodeTemplateFile(QByteArrayView file) {
    // Escaping only makes a file longer, so a file shorter than the 360 unescaped bytes cannot
    // hold both packets.
    if (file.size() < kFileSize)
        return std::nullopt;
    const QByteArray bytes = Unescape(file);
    const qsizetype n = bytes.size();
    // Both halves must lie inside what was decoded.
    if (n > kMaxDecodedSize || n < kPacketSize + kDataOffset + kTemplateHalfSize)
        return std::nullopt;
    // The decoded bytes are split in the middle; for 360 bytes the first packet's sum is checked
    // over bytes 1 to 176 against bytes 177 and 178, and the second's over 181 to 356.
    const qsizetype h = n / 2;
    if (!SumMatches(bytes, 1, h - 4) || !SumMatches(bytes, h + 1, n - 4))
        return std::nullopt;
    return bytes.sliced(kDataOffset, kTemplateHalfSize) +
           bytes.sliced(kPacketSize + kDataOffset, kTemplateHalfSize);
}

bool WriteTemplateFile(const QString& path, QByteArrayView firstHalf, QByteArrayView secondHalf) {
    QSaveFile file(path);
    // If the write is short, commit is never called; an uncommitted QSaveFile discards its
    // temporary file and leaves any old file untouched.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = EncodeTemplateFile(firstHalf, secondHalf);
    return file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QByteArray> ReadTemplateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that cannot be opened and a file that fails to decode both give an empty result.
    return DecodeTemplateFile(file.readAll());
}

} // namespace tavrel::personnel
