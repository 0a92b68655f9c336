#pragma once

#include "protocol/Frame.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QList>
#include <cstdint>

// Blocking reads for tests that talk to the simulator from their own thread, as the program
// under test does.
namespace wire {

inline QByteArray request(std::uint32_t terminalId, std::uint8_t command, QByteArray data = {}) {
    return tavrel::protocol::EncodeRequest(terminalId, command, data).value();
}

// Each element is what one wait for data brought in, so pieces sent apart stay apart.
inline QList<QByteArray> readChunks(QIODevice& device, qsizetype total, int timeoutMs) {
    QList<QByteArray> chunks;
    qsizetype received = 0;
    const QDeadlineTimer deadline(timeoutMs);
    while (received < total && !deadline.hasExpired()) {
        if (device.bytesAvailable() == 0 && !device.waitForReadyRead(int(deadline.remainingTime())))
            continue;
        const QByteArray chunk = device.readAll();
        if (!chunk.isEmpty()) {
            chunks.append(chunk);
            received += chunk.size();
        }
    }
    return chunks;
}

inline QByteArray readBytes(QIODevice& device, qsizetype total, int timeoutMs) {
    return readChunks(device, total, timeoutMs).join();
}

// Everything that arrives within the time; for proving that nothing does.
inline QByteArray readFor(QIODevice& device, int ms) {
    return readBytes(device, std::numeric_limits<qsizetype>::max(), ms);
}

} // namespace wire
