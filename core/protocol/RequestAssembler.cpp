/*
 * Buffers incoming bytes and hands out one decoded request per takeRequest call, leaving later
 * bytes pending for the next call.
 */
#include "RequestAssembler.h"

namespace tavrel::protocol {

void RequestAssembler::addBytes(QByteArrayView bytes) {
    m_pending.append(bytes);
}

std::optional<Request> RequestAssembler::takeRequest() {
    for (;;) {
        const auto start = m_pending.indexOf(char(kStartByte));
        // With no start byte anywhere, every pending byte is garbage.
        if (start < 0) {
            m_pending.clear();
            return std::nullopt;
        }
        m_pending.remove(0, start);
        const int expected = ExpectedRequestSize(m_pending);
        if (expected == 0)
            return std::nullopt;
        if (expected > kMessageIndexBufferSize) {
            ++m_droppedFrames;
            m_pending.remove(0, 1);
            continue;
        }
        if (m_pending.size() < expected)
            return std::nullopt;
        auto request = DecodeRequest(QByteArrayView(m_pending).first(expected));
        if (!request) {
            ++m_droppedFrames;
            // Only the start byte is dropped, so a real frame that begins inside the rejected
            // bytes is still found.
            m_pending.remove(0, 1);
            continue;
        }
        m_pending.remove(0, expected);
        return request;
    }
}

} // namespace tavrel::protocol
