/*
 * Listens on one TCP address for a simulated terminal and hands each accepted socket to a
 * SimSession, which takes the incoming bytes and writes its replies back on the same socket. The
 * constructor connects the server's newConnection signal to acceptConnections, which passes every
 * pending socket to serve. Unless the endpoint serves every connection, serve aborts the previous
 * client before taking on the new one. m_client, a QPointer, follows the current socket and clears
 * itself when that socket is deleted. Each session is a child of its socket, so deleting the
 * socket on disconnection also deletes the session.
 */
#include "TcpEndpoint.h"

#include "SimLog.h"
#include "SimSession.h"
#include "SimTerminal.h"

#include <QTcpSocket>

namespace tavrel::sim {

TcpEndpoint::TcpEndpoint(SimTerminal& terminal, QHostAddress host, std::uint16_t port,
                         bool everyConnection, QObject* parent)
    : SimEndpoint(parent), m_terminal(terminal), m_host(std::move(host)), m_port(port),
      m_everyConnection(everyConnection) {
    connect(&m_server, &QTcpServer::newConnection, this, &TcpEndpoint::acceptConnections);
}

TcpEndpoint::~TcpEndpoint() {
    // A client still connected is aborted while the server deletes it, after m_client is
    // gone; its disconnection must not reach this half-destroyed endpoint.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

bool TcpEndpoint::open(QString* error) {
    // Port 0 lets the system choose a port; address() then reports the port that was actually
    // bound.
    if (m_server.listen(m_host, m_port))
        return true;
    if (error)
        *error = QStringLiteral("terminal %1: cannot listen on %2:%3: %4")
                     .arg(m_terminal.serial())
                     .arg(m_host.toString())
                     .arg(m_port)
                     .arg(m_server.errorString());
    return false;
}

QString TcpEndpoint::address() const {
    return QStringLiteral("%1:%2")
        .arg(m_server.serverAddress().toString())
        .arg(m_server.serverPort());
}

void TcpEndpoint::acceptConnections() {
    // Loops because one newConnection signal may stand for several queued sockets;
    // nextPendingConnection returns null once the queue is empty.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        serve(socket);
}

void TcpEndpoint::serve(QTcpSocket* socket) {
    if (m_client && !m_everyConnection) {
        qCInfo(lcSim) << "terminal" << m_terminal.serial()
                      << "drops its old connection for a new one";
        // Detaching this endpoint's handlers first keeps abort()'s disconnection from running the
        // handler below for the old socket; its deletion is scheduled here instead.
        m_client->disconnect(this);
        m_client->abort();
        m_client->deleteLater();
    }
    m_client = socket;
    // Pieces of a reply must leave as separate segments, not be gathered by Nagle.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto* session = new SimSession(
        m_terminal,
        [socket](const QByteArray& bytes) {
            socket->write(bytes);
            socket->flush();
        },
        [socket] { socket->disconnectFromHost(); }, socket);
    connect(socket, &QTcpSocket::readyRead, session,
            [socket, session] { session->receive(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Compare before clearing: after a replacement, or when every connection is served at
        // once, the socket that ends may not be the current client.
        if (m_client == socket)
            m_client = nullptr;
        socket->deleteLater();
    });
    qCDebug(lcSim) << "terminal" << m_terminal.serial() << "accepted a connection from"
                   << socket->peerAddress().toString() << socket->peerPort();
}

} // namespace tavrel::sim
