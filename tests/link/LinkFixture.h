#pragma once

// Shared set-up for the link tests: simulated terminals on real sockets and pseudo-terminals,
// and a link with its own program folder.

#include "Simulator.h"
#include "link/TerminalLink.h"
#include "protocol/Frame.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>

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

// A program folder's settings with time-outs of 1 s, the given bus pause and COM3 on
// `comDevice`, as tavrel-cli reads them.
inline bool WriteQuickLinkSettings(const QString& folder, const QString& comDevice,
                                   int delayTimeMs) {
    QFile settings(QDir(folder).filePath(QStringLiteral("RIRuzuz.dat")));
    return settings.open(QIODevice::WriteOnly) &&
           settings.write("[SYSCONTROL]\r\nDelayTime=" + QByteArray::number(delayTimeMs) +
                          "\r\nCOM_RespTimeout=1\r\nNET_RespTimeout=1\r\n[SerialPorts]\r\nCOM3=" +
                          comDevice.toLatin1() + "\r\n") > 0;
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

// Requests for `command` the simulated terminal has heard so far.
inline int RequestsHeard(const sim::Simulator& simulator, std::uint32_t serial,
                         std::uint8_t command) {
    const auto state = simulator.state(serial);
    return state ? int(std::count_if(state->receivedCommands.begin(), state->receivedCommands.end(),
                                     [command](const protocol::Request& request) {
                                         return request.command == command;
                                     }))
                 : 0;
}

// A stop that comes while the link waits: from another thread, clears `running` once the
// simulated terminal has heard one more request for `command` than when this was made.
class StopWhileWaiting {
public:
    static constexpr int kWaitMs = 30000;

    StopWhileWaiting(const sim::Simulator& simulator, std::uint32_t serial, std::uint8_t command,
                     std::atomic<bool>& running)
        : m_thread([&simulator, serial, command, &running, this,
                    heard = RequestsHeard(simulator, serial, command)] {
              const QDeadlineTimer deadline(kWaitMs);
              while (RequestsHeard(simulator, serial, command) <= heard && !deadline.hasExpired())
                  QThread::msleep(10);
              m_clock.start();
              running = false;
          }) {}
    ~StopWhileWaiting() { join(); }
    StopWhileWaiting(const StopWhileWaiting&) = delete;
    StopWhileWaiting& operator=(const StopWhileWaiting&) = delete;

    // Milliseconds since the stop, once it has come.
    qint64 msSinceStop() {
        join();
        return m_clock.elapsed();
    }

private:
    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }
    QElapsedTimer m_clock;
    std::thread m_thread;
};

// An exchange of `command` through `link` (connected, watching `running`) that a stop reaches
// while the link waits for the answer.
struct StoppedExchange {
    bool exchanged = true;
    link::LinkError error = link::LinkError::None;
    qint64 elapsedMs = 0;   // from the request
    qint64 afterStopMs = 0; // from the stop
};
inline StoppedExchange ExchangeStoppedWhileWaiting(link::TerminalLink& link,
                                                   const sim::Simulator& simulator,
                                                   std::uint8_t command,
                                                   std::atomic<bool>& running) {
    const auto serial = std::uint32_t(link.machineInfo().SerialNo);
    protocol::ReplyFrame reply;
    QElapsedTimer clock;
    clock.start();
    StopWhileWaiting stop(simulator, serial, command, running);
    StoppedExchange result;
    result.exchanged = link.ExchangeFrame(requestFor(link, command), reply);
    result.error = link.lastError();
    result.elapsedMs = clock.elapsed();
    result.afterStopMs = stop.msSinceStop();
    return result;
}

} // namespace tavrel::test
