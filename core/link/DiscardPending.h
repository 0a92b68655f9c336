#pragma once

#include <QIODevice>

namespace tavrel::link {

// Reads and drops whatever a socket or port has received, without waiting for more. A
// device that keeps sending is given up on after a bounded number of looks, so this never
// spins; what comes later is the reply collector's to judge.
template <typename Device>
qint64 DiscardPending(Device& device) {
    constexpr int kMaxLooks = 64;
    qint64 dropped = 0;
    for (int look = 0; look < kMaxLooks; ++look) {
        dropped += device.skip(device.bytesAvailable());
        if (!device.waitForReadyRead(0))
            break;
    }
    return dropped;
}

} // namespace tavrel::link
