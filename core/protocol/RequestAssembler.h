#pragma once

#include "Frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tavrel::protocol {

// The terminal side of framing: turns a byte stream into request frames. Bytes before a
// start byte are skipped; a header announcing more than the largest request buffer, or a
// frame with a wrong CRC, is dropped and the stream is searched again from the next byte.
class RequestAssembler {
public:
    void addBytes(QByteArrayView bytes);

    // The next complete, valid request, if one has arrived.
    std::optional<Request> takeRequest();

    // A terminal gives up on a frame whose bytes stopped coming; garbage that happened to
    // announce a long frame would otherwise hold back every request after it.
    void discardPending() { m_pending.clear(); }

    int droppedFrames() const { return m_droppedFrames; }
    int pendingBytes() const { return int(m_pending.size()); }

private:
    QByteArray m_pending;
    int m_droppedFrames = 0;
};

} // namespace tavrel::protocol
