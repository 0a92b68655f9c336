#pragma once

#include "LinkSettings.h"

#include <QTcpSocket>

namespace tavrel::link {

struct HostAndPort {
    QString host;
    quint16 port = kDefaultTerminalPort;
};

// "10.0.0.5", "10.0.0.5:5011", "[fe80::1]:5011", "fe80::1"; nothing for an empty host or a
// port outside 1..65535.
std::optional<HostAndPort> ParseTerminalAddress(const QString& address);

// One TCP connection to a terminal, with blocking reads that give up after a time-out.
class TcpChannel {
public:
    bool connectTo(const HostAndPort& address, Milliseconds timeout);
    void disconnect();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QString errorText() const { return m_socket.errorString(); }

    bool write(QByteArrayView bytes);

    // Drops what has arrived and not been read; returns how many bytes that was.
    qint64 discardPending();

    enum class ReadStatus { Data, TimedOut, Dropped };
    // Waits at most `timeout` for bytes and reads up to maxBytes of what has arrived into
    // `buffer`; `got` says how many.
    ReadStatus read(char* buffer, qint64 maxBytes, Milliseconds timeout, qint64& got);

private:
    // False only when nothing at all is waiting, neither here nor in the system.
    bool mayHavePending();

    QTcpSocket m_socket;
};

} // namespace tavrel::link
