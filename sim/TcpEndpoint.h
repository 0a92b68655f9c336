#pragma once

#include "SimEndpoint.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <cstdint>

class QTcpSocket;

namespace tavrel::sim {

class SimTerminal;

// A terminal on a TCP port. It serves one client at a time: a new connection replaces the
// current one, because a program that reconnects right after closing may get there before
// the old connection's end has been seen here. Or, when told to, it serves every connection
// at once, as some terminals do.
class TcpEndpoint : public SimEndpoint {
    Q_OBJECT
public:
    TcpEndpoint(SimTerminal& terminal, QHostAddress host, std::uint16_t port, bool everyConnection,
                QObject* parent = nullptr);
    ~TcpEndpoint() override;

    bool open(QString* error) override;
    QString address() const override;

private:
    void acceptConnections();
    void serve(QTcpSocket* socket);

    SimTerminal& m_terminal;
    QHostAddress m_host;
    std::uint16_t m_port;
    bool m_everyConnection;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
};

} // namespace tavrel::sim
