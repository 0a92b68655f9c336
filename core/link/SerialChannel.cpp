#include "SerialChannel.h"

#include "DiscardPending.h"

namespace tavrel::link {

// Writing a frame at 9600 baud takes under 0.4 s; the margin covers a busy USB adapter.
static constexpr int kWriteTimeoutMs = 2000;

bool SerialChannel::open(const QString& device, qint32 baudRate) {
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    const bool configured =
        m_port.setBaudRate(baudRate) && m_port.setDataBits(QSerialPort::Data8) &&
        m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop) &&
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        m_port.close();
        return false;
    }
    m_port.clear(); // bytes left over from an earlier conversation are not ours
    return true;
}

void SerialChannel::close() {
    if (m_port.isOpen())
        m_port.close();
}

bool SerialChannel::write(QByteArrayView bytes) {
    if (m_port.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

qint64 SerialChannel::discardPending() {
    const qint64 dropped = DiscardPending(m_port);
    m_port.clearError(); // the last look found nothing: a time-out, not a fault
    return dropped;
}

SerialChannel::ReadStatus SerialChannel::readPiece(qint64 maxBytes, Milliseconds timeout,
                                                   QByteArray& piece) {
    if (m_port.bytesAvailable() == 0 && !m_port.waitForReadyRead(int(timeout.count()))) {
        const auto error = m_port.error();
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            return ReadStatus::Failed;
        m_port.clearError();
        return ReadStatus::Silence;
    }
    piece = m_port.read(maxBytes);
    return piece.isEmpty() ? ReadStatus::Silence : ReadStatus::Data;
}

} // namespace tavrel::link
