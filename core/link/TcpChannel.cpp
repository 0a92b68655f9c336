#include "TcpChannel.h"

#include "DiscardPending.h"

#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace tavrel::link {

std::optional<HostAndPort> ParseTerminalAddress(const QString& address) {
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]+)\\](?::(\\d+))?$"));
    static const QRegularExpression hostPort(QStringLiteral("^([^:]+)(?::(\\d+))?$"));
    const QString text = address.trimmed();
    HostAndPort result;
    QString port;
    if (auto m = bracketed.match(text); m.hasMatch()) {
        result.host = m.captured(1);
        port = m.captured(2);
    } else if (auto m2 = hostPort.match(text); m2.hasMatch()) {
        result.host = m2.captured(1);
        port = m2.captured(2);
    } else if (text.count(u':') > 1) {
        result.host = text; // a bare IPv6 address
    }
    if (result.host.isEmpty())
        return std::nullopt;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return std::nullopt;
        result.port = quint16(value);
    }
    return result;
}

bool TcpChannel::connectTo(const HostAndPort& address, Milliseconds timeout) {
    m_socket.connectToHost(address.host, address.port);
    if (m_socket.waitForConnected(int(timeout.count())))
        return true;
    m_socket.abort();
    return false;
}

void TcpChannel::disconnect() {
    m_socket.abort();
}

bool TcpChannel::write(QByteArrayView bytes) {
    if (m_socket.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    // A request is a few hundred bytes at most; it leaves the buffer at once unless the
    // connection is gone, so it is handed over first and waited for only if that fell short.
    m_socket.flush();
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(int(kTcpConnectTimeout.count())))
            return false;
    }
    return true;
}

bool TcpChannel::mayHavePending() {
    if (m_socket.bytesAvailable() > 0)
        return true;
#ifdef Q_OS_UNIX
    // One cheap question to the system instead of a zero-time wait, which costs several
    // times as much on every exchange of a busy link.
    int waiting = 0;
    if (::ioctl(int(m_socket.socketDescriptor()), FIONREAD, &waiting) == 0)
        return waiting > 0;
#endif
    return true;
}

qint64 TcpChannel::discardPending() {
    return mayHavePending() ? DiscardPending(m_socket) : 0;
}

TcpChannel::ReadStatus TcpChannel::read(char* buffer, qint64 maxBytes, Milliseconds timeout,
                                        qint64& got) {
    got = 0;
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(int(timeout.count())))
        return isConnected() ? ReadStatus::TimedOut : ReadStatus::Dropped;
    got = m_socket.read(buffer, maxBytes);
    return got > 0 ? ReadStatus::Data : ReadStatus::Dropped;
}

} // namespace tavrel::link
