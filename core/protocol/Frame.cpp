/*
 * Builds and checks the frames on the wire. Requests are encoded under a size limit per command
 * and decoded with start-byte, length and CRC checks, while replies are encoded without a buffer
 * limit. ReplyFrame holds a received reply in fixed storage and reads its fields. Multi-byte
 * header fields go most significant byte first, and the CRC, computed over every byte before it,
 * goes low byte first. The ExpectedSize functions give a frame's full length from its header
 * alone, so a reader knows when to stop.
 */
#include "Frame.h"

#include "CommandCodes.h"
#include "Crc16.h"

#include <algorithm>

namespace tavrel::protocol {
namespace {

void appendBigEndian32(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>(value >> 16));
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

void appendBigEndian16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

// This must run last, because the CRC covers the start byte through the final data byte.
void appendCrc(QByteArray& frame) {
    const std::uint16_t crc =
        Crc16(reinterpret_cast<const std::uint8_t*>(frame.constData()), frame.size());
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

std::uint8_t byteAt(QByteArrayView bytes, qsizetype i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// It needs at least two bytes to read the CRC; DecodeRequest checks the size before calling it.
bool crcMatches(QByteArrayView frame) {
    const auto n = frame.size();
    const std::uint16_t crc =
        Crc16(reinterpret_cast<const std::uint8_t*>(frame.data()), std::size_t(n - kCrcSize));
    return byteAt(frame, n - 2) == (crc & 0xFF) && byteAt(frame, n - 1) == (crc >> 8);
}

} // namespace

int BufferSizeFor(std::uint8_t command) {
    return command == Command::ReadMessageIndex ? kMessageIndexBufferSize : kFrameBufferSize;
}

// A serial of -1 or 4294967296 gives no id.
std::optional<std::uint32_t> TerminalIdFor(std::int64_t serialNo) {
    if (serialNo < 0 || serialNo > std::int64_t(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::uint32_t>(serialNo);
}

std::optional<QByteArray> EncodeRequest(std::uint32_t terminalId, std::uint8_t command,
                                        QByteArrayView data) {
    // The limit also keeps the 16-bit length field exact. Most commands allow at most 502 data
    // bytes (502 + 10 = 512), and ReadMessageIndex allows 552.
    if (data.size() + kRequestOverhead > BufferSizeFor(command))
        return std::nullopt;
    QByteArray frame;
    frame.reserve(data.size() + kRequestOverhead);
    frame.append(static_cast<char>(kStartByte));
    appendBigEndian32(frame, terminalId);
    frame.append(static_cast<char>(command));
    appendBigEndian16(frame, static_cast<std::uint16_t>(data.size()));
    frame.append(data);
    appendCrc(frame);
    return frame;
}

QByteArray EncodeReply(std::uint32_t terminalId, std::uint8_t replyCode, std::uint8_t status,
                       QByteArrayView data) {
    QByteArray frame;
    frame.reserve(data.size() + kReplyOverhead);
    frame.append(static_cast<char>(kStartByte));
    appendBigEndian32(frame, terminalId);
    frame.append(static_cast<char>(replyCode));
    frame.append(static_cast<char>(status));
    // Data past 65535 bytes is cut so that the length field and the data agree.
    appendBigEndian16(frame, static_cast<std::uint16_t>(std::min<qsizetype>(data.size(), 0xFFFF)));
    frame.append(data.first(std::min<qsizetype>(data.size(), 0xFFFF)));
    appendCrc(frame);
    return frame;
}

int ExpectedRequestSize(QByteArrayView head) {
    if (head.size() < kRequestHeaderSize)
        return 0;
    // Bytes 6 and 7 hold the data length, so 00 12 gives 18 + 10 = 28.
    return byteAt(head, 6) * 256 + byteAt(head, 7) + kRequestOverhead;
}

int ExpectedReplySize(QByteArrayView head) {
    if (head.size() < kReplyHeaderSize)
        return 0;
    // The length field sits one byte later than in a request because the status byte is at offset
    // 6.
    return byteAt(head, 7) * 256 + byteAt(head, 8) + kReplyOverhead;
}

std::optional<Request> DecodeRequest(QByteArrayView frame) {
    // The size check runs first, so the header is whole and crcMatches always has at least two
    // bytes to read.
    if (frame.size() < kRequestOverhead || byteAt(frame, 0) != kStartByte ||
        ExpectedRequestSize(frame) != frame.size() || !crcMatches(frame))
        return std::nullopt;
    Request request;
    request.terminalId = std::uint32_t(byteAt(frame, 1)) << 24 |
                         std::uint32_t(byteAt(frame, 2)) << 16 |
                         std::uint32_t(byteAt(frame, 3)) << 8 | byteAt(frame, 4);
    request.command = byteAt(frame, 5);
    // The data runs from byte 8 up to the two CRC bytes.
    request.data = frame.sliced(kRequestHeaderSize, frame.size() - kRequestOverhead).toByteArray();
    return request;
}

// The capacity is clamped to 11..562, so it never exceeds the fixed array and always holds at
// least an empty reply.
ReplyFrame::ReplyFrame(int capacity)
    : m_capacity(std::clamp(capacity, kReplyOverhead, kMessageIndexBufferSize)) {}

void ReplyFrame::setSize(int size) {
    m_size = std::clamp(size, 0, m_capacity);
}

QByteArrayView ReplyFrame::bytes() const {
    return {reinterpret_cast<const char*>(m_bytes.data()), m_size};
}

std::uint8_t ReplyFrame::code() const {
    // When the frame is too short, code gives 0 and status gives 0xFF, so answers cannot succeed.
    return m_size > 5 ? m_bytes[5] : 0;
}

std::uint8_t ReplyFrame::status() const {
    return m_size > 6 ? m_bytes[6] : 0xFF;
}

QByteArrayView ReplyFrame::data() const {
    if (m_size < kReplyOverhead)
        return {};
    return bytes().sliced(kReplyHeaderSize, m_size - kReplyOverhead);
}

bool ReplyFrame::answers(std::uint8_t command) const {
    // For example, a SetClock reply passes only with code 0xB9, status 0 and at least the 11 bytes
    // of an empty frame.
    return m_size >= kReplyOverhead && code() == ReplyCodeFor(command) && status() == 0;
}

} // namespace tavrel::protocol
