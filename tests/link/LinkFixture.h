#pragma once

// Shared set-up for the link tests: simulated terminals on real sockets and pseudo-terminals,
// and a link with its own program folder.

#include "Simulator.h"
#include "link/TerminalLink.h"
#include "protocol/Frame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace tavrel::test {

inline sim::TerminalConfig simTerminal(std::uint32_t serial, sim::Transport transport) {
    sim::TerminalConfig config;
    config.serial = serial;
    config.transport = transport;
    config.model = QStringLiteral("MK700");
    return config;
}

inline link::LinkSettings fastSettings() {
    link::LinkSettings settings;
    settings.comResponseTimeout = link::Milliseconds(1000);
    settings.netReadTimeout = link::Milliseconds(1000);
    settings.delayTime = link::Milliseconds(0);
    return settings;
}

// Builds the request for a command to the link's current terminal.
inline QByteArray requestFor(const link::TerminalLink& link, std::uint8_t command,
                             QByteArrayView data = {}) {
    return *protocol::EncodeRequest(*protocol::TerminalIdFor(link.machineInfo().SerialNo), command,
                                    data);
}

// A loopback port that nobody listens on: one the system just handed out and took back.
inline quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

inline QString todaysLog(const QString& folder) {
    QFile file(QDir(folder).filePath(link::LogFileName(QDate::currentDate())));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

} // namespace tavrel::test
