#pragma once

#include "LinkSettings.h"

#include <QByteArray>
#include <QSerialPort>

namespace tavrel::link {

// One open serial port, 8 data bits, no parity, one stop bit, no flow control. Reads are
// blocking with a time-out, so the channel works on any thread without an event loop.
class SerialChannel {
public:
    bool open(const QString& device, qint32 baudRate);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString errorText() const { return m_port.errorString(); }

    bool write(QByteArrayView bytes);

    // Drops what has arrived and not been read; returns how many bytes that was.
    qint64 discardPending();

    enum class ReadStatus { Data, Silence, Failed };
    // Waits at most `timeout` for bytes and returns up to maxBytes of what has arrived.
    ReadStatus readPiece(qint64 maxBytes, Milliseconds timeout, QByteArray& piece);

private:
    QSerialPort m_port;
};

} // namespace tavrel::link
