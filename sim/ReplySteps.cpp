/*
 * Turns a finished reply frame and a fault plan into timed wire steps: an optional first delay,
 * interim replies, noise bytes, then the frame itself, possibly with a damaged CRC and cut into
 * pieces. BuildNoAnswerSteps covers requests that get no reply: either silence or a closed
 * connection.
 */
#include "ReplySteps.h"

#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"

#include <algorithm>

namespace tavrel::sim {
namespace {

constexpr std::uint8_t kCrcFlipMask = 0xFF;

// Flips every bit of the first CRC byte. A frame shorter than the CRC comes back unchanged.
QByteArray withCorruptedCrc(QByteArray frame) {
    if (frame.size() >= protocol::kCrcSize) {
        const auto at = frame.size() - protocol::kCrcSize;
        frame[at] = static_cast<char>(frame[at] ^ kCrcFlipMask);
    }
    return frame;
}

} // namespace

QList<ReplyStep> BuildReplySteps(const FaultPlan& faults, std::uint32_t terminalId,
                                 const QByteArray& reply) {
    QList<ReplyStep> steps;
    // The wait before the next write accumulates, so that each gap lands where it belongs
    // even when a fault adds nothing to send.
    int pendingWaitMs = std::max(0, faults.delayMs);
    // Example: delayMs 200, two interim replies 50 ms apart, no noise and pieceSize 0 give the
    // steps {200, interim}, {50, interim} and {50, whole frame}.
    const auto write = [&](QByteArray bytes, int gapAfterMs) {
        steps.append({pendingWaitMs, std::move(bytes), false});
        pendingWaitMs = std::max(0, gapAfterMs);
    };

    const QByteArray interim = protocol::EncodeReply(terminalId, protocol::kInterimReply, 0);
    for (int i = 0; i < faults.interimReplies; ++i)
        write(interim, faults.interimGapMs);
    if (faults.endlessInterimReplies) {
        // Repeats at least every 1 ms. Returning here means neither the noise nor the real reply
        // is queued.
        steps.append({pendingWaitMs, interim, false, std::max(1, faults.interimGapMs)});
        return steps;
    }
    if (!faults.noise.isEmpty())
        write(faults.noise, faults.noiseGapMs);

    const QByteArray frame = faults.badCrc ? withCorruptedCrc(reply) : reply;
    // With pieceSize 0 the frame goes out in one write. With pieceSize 5, a 12-byte frame goes out
    // as pieces of 5, 5 and 2 bytes.
    const qsizetype pieceSize = faults.pieceSize > 0 ? faults.pieceSize : frame.size();
    for (qsizetype at = 0; at < frame.size(); at += pieceSize)
        write(frame.mid(at, pieceSize), faults.pieceGapMs);
    return steps;
}

QList<ReplyStep> BuildNoAnswerSteps(const FaultPlan& faults) {
    // The wait before closing is the same delayMs that a real reply would wait. Without
    // dropConnection the terminal stays silent and sends nothing.
    if (faults.dropConnection)
        return {{std::max(0, faults.delayMs), {}, true}};
    return {};
}

} // namespace tavrel::sim
