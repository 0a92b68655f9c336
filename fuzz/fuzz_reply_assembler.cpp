// Feeds arbitrary bytes, cut into arbitrary pieces, to the reply receiver of the link and
// checks what it accepts: nothing beyond the buffer, and only whole frames with a good CRC.
#include "protocol/CommandCodes.h"
#include "protocol/Crc16.h"
#include "protocol/Frame.h"
#include "protocol/ReplyAssembler.h"

#include <QtEndian>
#include <cstdlib>

using namespace tavrel::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // First byte: which buffer, how noise goes and what is owed; second: the piece-size pattern;
    // the rest: the wire.
    const int capacity = (data[0] & 1) ? kMessageIndexBufferSize : kFrameBufferSize;
    const auto noise =
        (data[0] & 2) ? ReplyAssembler::Noise::ByteByByte : ReplyAssembler::Noise::WholePiece;
    // The high bits name a reply code the terminal still owes, if any.
    QList<std::uint8_t> owed;
    if (data[0] & 4)
        owed.append(std::uint8_t(data[0] | kReplyBit));
    const std::uint8_t pattern = data[1];
    data += 2;
    size -= 2;

    // The corpus frames are addressed to terminal 1.
    constexpr std::uint32_t kTerminalId = 1;
    ReplyFrame frame(capacity);
    ReplyAssembler assembler(frame, kTerminalId, noise, owed);
    std::size_t offset = 0;
    std::size_t round = 0;
    while (offset < size) {
        // Piece sizes 1..64 chosen by the pattern, as serial reads might deliver them.
        const std::size_t piece =
            std::min<std::size_t>(size - offset, 1 + ((pattern * (round + 7)) & 0x3F));
        const auto outcome = assembler.addPiece(
            QByteArrayView(reinterpret_cast<const char*>(data + offset), qsizetype(piece)));
        offset += piece;
        ++round;
        if (assembler.count() > capacity)
            std::abort();
        if (outcome == ReplyAssembler::Outcome::NeedMore) {
            // A stream transport reads what is wanted; wanting nothing would stall it.
            if (assembler.wanted() < 1)
                std::abort();
            continue;
        }
        if (outcome == ReplyAssembler::Outcome::Complete) {
            const auto bytes = frame.bytes();
            if (bytes.size() > capacity || ExpectedReplySize(bytes) != bytes.size() ||
                frame.code() == kInterimReply || std::uint8_t(bytes[0]) != kStartByte ||
                qFromBigEndian<std::uint32_t>(bytes.data() + 1) != kTerminalId)
                std::abort();
            const std::uint16_t crc = Crc16(frame.constData(), std::size_t(bytes.size() - 2));
            if (frame.constData()[bytes.size() - 2] != (crc & 0xFF) ||
                frame.constData()[bytes.size() - 1] != (crc >> 8))
                std::abort();
            (void)frame.data();
        }
        break;
    }
    return 0;
}
