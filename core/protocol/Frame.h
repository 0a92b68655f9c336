#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace tavrel::protocol {

inline constexpr std::uint8_t kStartByte = 0xA5;

// Request: A5, terminal id (4, MSB first), command, data length (2, MSB first), data, CRC
// (2, LSB first). Reply: the same with a status byte after the reply code.
inline constexpr int kRequestHeaderSize = 8;
inline constexpr int kReplyHeaderSize = 9;
inline constexpr int kCrcSize = 2;
inline constexpr int kRequestOverhead = kRequestHeaderSize + kCrcSize; // 10
inline constexpr int kReplyOverhead = kReplyHeaderSize + kCrcSize;     // 11

// Requests and replies live in 512-byte buffers, except the short-message index read whose
// buffers hold 562 bytes. A frame that does not fit its buffer is refused.
inline constexpr int kFrameBufferSize = 512;
inline constexpr int kMessageIndexBufferSize = 562;
int BufferSizeFor(std::uint8_t command);

// The terminal id is the serial number as an unsigned 32-bit number. Serial numbers outside
// 0..4294967295 cannot be addressed and give no id.
std::optional<std::uint32_t> TerminalIdFor(std::int64_t serialNo);

// Builds a request frame; nothing when the frame would not fit the command's buffer.
std::optional<QByteArray> EncodeRequest(std::uint32_t terminalId, std::uint8_t command,
                                        QByteArrayView data = {});

// Builds a reply frame as a terminal sends it (the simulator and tests use this).
QByteArray EncodeReply(std::uint32_t terminalId, std::uint8_t replyCode, std::uint8_t status,
                       QByteArrayView data = {});

// A complete request frame as a terminal sees it.
struct Request {
    std::uint32_t terminalId = 0;
    std::uint8_t command = 0;
    QByteArray data;
};

// Checks start byte, length and CRC of one complete request frame.
std::optional<Request> DecodeRequest(QByteArrayView frame);

// Total size of a frame once its length field has arrived; 0 while the header is incomplete.
int ExpectedRequestSize(QByteArrayView head);
int ExpectedReplySize(QByteArrayView head);

// A reply as the link hands it to an operation: the raw frame, held in a buffer of the
// command's size. The link has checked start byte, length and CRC; the operation checks
// the reply code and the status.
class ReplyFrame {
public:
    explicit ReplyFrame(int capacity = kFrameBufferSize);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }
    std::uint8_t* storage() { return m_bytes.data(); }
    const std::uint8_t* constData() const { return m_bytes.data(); }
    void setSize(int size);

    QByteArrayView bytes() const;
    std::uint8_t code() const;
    std::uint8_t status() const;
    QByteArrayView data() const;

    // The reply answers the command: reply code is command | 0x80 and status is 0.
    bool answers(std::uint8_t command) const;

private:
    std::array<std::uint8_t, kMessageIndexBufferSize> m_bytes{};
    int m_capacity;
    int m_size = 0;
};

} // namespace tavrel::protocol
