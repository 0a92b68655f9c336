#pragma once

#include "Frame.h"

#include <QByteArrayView>
#include <QList>

namespace tavrel::protocol {

// Collects a reply frame from the pieces a transport reads, with the terminal's rules:
// - while nothing is collected, a piece that does not begin with 0xA5 is noise and is
//   dropped whole; on a byte stream (TCP) noise is dropped byte by byte up to the next 0xA5;
// - a frame from another terminal than the addressed one (a late reply on a shared RS485
//   line) is passed over like noise, the whole frame by its length field, whatever its CRC;
// - the frame size is known once 9 bytes are in; a frame announcing more than the buffer
//   holds is refused before anything is stored beyond the buffer;
// - a complete frame must carry a correct CRC;
// - an interim reply (code 0xDF) is discarded and collecting starts again; bytes that came
//   in the same piece after it are the start of the next frame;
// - so is a reply the terminal still owed to an earlier request (one it had answered only
//   with an interim reply before the time-out), told by its reply code;
// - bytes after a complete reply in the same piece make the reply overlong.
class ReplyAssembler {
public:
    enum class Outcome { NeedMore, Complete, BadCrc, Overlong, TooLarge };
    // How noise ahead of a frame is dropped: the serial line's pieces, or a stream's bytes.
    enum class Noise { WholePiece, ByteByByte };

    ReplyAssembler(ReplyFrame& frame, std::uint32_t terminalId, Noise noise = Noise::WholePiece,
                   QList<std::uint8_t> owedReplyCodes = {});

    Outcome addPiece(QByteArrayView piece);

    // Bytes of the frame collected so far (0 after noise or an interim reply).
    int count() const { return m_count; }
    // How many bytes the frame being collected (or the other terminal's frame being passed
    // over) still needs: a transport that reads no more than this never reads past a frame.
    int wanted() const;
    int interimReplies() const { return m_interimReplies; }
    // The reply codes of owed replies that have not come yet, oldest first.
    const QList<std::uint8_t>& owedReplyCodes() const { return m_owed; }

private:
    int expectedSize() const;

    ReplyFrame& m_frame;
    const std::uint32_t m_terminalId;
    const Noise m_noise;
    int m_count = 0;
    int m_interimReplies = 0;
    int m_skip = 0; // bytes of another terminal's frame still to pass over
    QList<std::uint8_t> m_owed;
};

} // namespace tavrel::protocol
