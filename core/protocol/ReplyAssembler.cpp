/*
 * Feeds transport pieces through a small state machine that writes into the caller's ReplyFrame.
 * It passes over another terminal's frame, drops noise up to a start byte, gathers the 9-byte
 * header, then gathers the rest by the length field and checks the CRC. The frame is shared by
 * reference and emptied at construction, and setSize runs only once a reply is complete. Interim
 * replies and owed replies reset the count, and collecting goes on within the same piece.
 */
#include "ReplyAssembler.h"

#include "CommandCodes.h"
#include "Crc16.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tavrel::protocol {

namespace {
constexpr int kTerminalIdOffset = 1;
}

ReplyAssembler::ReplyAssembler(ReplyFrame& frame, std::uint32_t terminalId, Noise noise,
                               QList<std::uint8_t> owedReplyCodes)
    : m_frame(frame), m_terminalId(terminalId), m_noise(noise), m_owed(std::move(owedReplyCodes)) {
    m_frame.setSize(0);
}

int ReplyAssembler::wanted() const {
    if (m_skip > 0)
        return m_skip;
    // Before the header is whole, this is what remains of the 9 header bytes; after that, it is
    // what remains of the frame. For example, length 00 05 gives 16, so with 9 bytes in it wants
    // 7.
    return (m_count < kReplyHeaderSize ? kReplyHeaderSize : expectedSize()) - m_count;
}

int ReplyAssembler::expectedSize() const {
    const std::uint8_t* buffer = m_frame.constData();
    return buffer[7] * 256 + buffer[8] + kReplyOverhead;
}

ReplyAssembler::Outcome ReplyAssembler::addPiece(QByteArrayView piece) {
    std::uint8_t* buffer = m_frame.storage();
    while (!piece.isEmpty()) {
        if (m_skip > 0) {
            const auto skipped = std::min<qsizetype>(m_skip, piece.size());
            m_skip -= int(skipped);
            piece = piece.sliced(skipped);
            continue;
        }
        if (m_count == 0 && static_cast<std::uint8_t>(piece.front()) != kStartByte) {
            const auto start = piece.indexOf(static_cast<char>(kStartByte));
            if (m_noise == Noise::WholePiece || start < 0)
                return Outcome::NeedMore;
            piece = piece.sliced(start);
        }

        // Never taking more than wanted makes m_count land exactly on 9, so the terminal-id check
        // below runs once per frame.
        const auto take = std::min<qsizetype>(wanted(), piece.size());
        std::memcpy(buffer + m_count, piece.data(), std::size_t(take));
        m_count += int(take);
        piece = piece.sliced(take);
        if (m_count < kReplyHeaderSize)
            continue;

        const int expected = expectedSize();
        if (m_count == kReplyHeaderSize &&
            qFromBigEndian<std::uint32_t>(buffer + kTerminalIdOffset) != m_terminalId) {
            // Another terminal's frame: passed over whole, as far as its length can be
            // believed; one longer than any reply is noise that merely began with 0xA5.
            m_count = 0;
            // A foreign frame announcing 16 bytes leaves 7 to skip. One announcing more than the
            // buffer skips nothing further, and the search for 0xA5 restarts right after its
            // header.
            if (expected <= m_frame.capacity())
                m_skip = expected - kReplyHeaderSize;
            continue;
        }
        // Refused as soon as the length is known, so nothing lands beyond the buffer.
        if (expected > m_frame.capacity())
            return Outcome::TooLarge;
        if (m_count < expected)
            continue;

        const std::uint16_t crc = Crc16(buffer, std::size_t(expected - kCrcSize));
        if (buffer[expected - 2] != (crc & 0xFF) || buffer[expected - 1] != (crc >> 8))
            return Outcome::BadCrc;
        if (buffer[5] == kInterimReply) {
            ++m_interimReplies;
            m_count = 0;
            continue;
        }
        // This removes only the oldest matching owed code, so two owed replies with the same code
        // are each consumed once.
        if (m_owed.removeOne(buffer[5])) {
            m_count = 0;
            continue;
        }
        if (!piece.isEmpty())
            return Outcome::Overlong;
        m_frame.setSize(expected);
        return Outcome::Complete;
    }
    return Outcome::NeedMore;
}

} // namespace tavrel::protocol
