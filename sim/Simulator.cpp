/*
 * Owns the simulated terminals and a worker thread on which their endpoints run. The terminals are
 * built in the constructor and live until destruction. start checks serials, starts the thread and
 * opens the endpoints there with a blocking call; stop deletes everything created on the thread
 * before ending it. The fault and state accessors go straight to the terminals, whose mutex lets
 * any thread use them whether the simulator is running or not.
 */
#include "Simulator.h"

#include "PtyEndpoint.h"
#include "SimLog.h"
#include "SimTerminal.h"
#include "TcpEndpoint.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QTimer>

namespace tavrel::sim {

Simulator::Simulator(QList<TerminalConfig> terminals) : m_configs(std::move(terminals)) {
    m_thread.setObjectName(QStringLiteral("tavrel-termsim"));
    // The terminals exist before they are reachable, so that faults and state can be set up
    // first, and they outlive stop() for the assertions that follow it.
    for (const TerminalConfig& config : m_configs)
        m_terminals.push_back(std::make_unique<SimTerminal>(config));
}

Simulator::~Simulator() {
    stop();
}

bool Simulator::start(QString* error) {
    // A second start returns true without reopening anything or touching error.
    if (isRunning())
        return true;
    QSet<std::uint32_t> serials;
    for (const TerminalConfig& config : m_configs) {
        // Duplicate serials are rejected before the thread starts, since find would only ever
        // reach the first terminal with a given serial.
        if (serials.contains(config.serial)) {
            if (error)
                *error = QStringLiteral("serial number %1 is used twice").arg(config.serial);
            return false;
        }
        serials.insert(config.serial);
    }

    m_host = new QObject;
    m_host->moveToThread(&m_thread);
    m_thread.start();

    bool opened = false;
    QString reason;
    // The blocking connection makes the caller wait, so capturing the locals opened and reason by
    // reference stays valid.
    QMetaObject::invokeMethod(
        m_host, [&] { opened = openEndpoints(&reason); }, Qt::BlockingQueuedConnection);
    if (!opened) {
        // Endpoints and timers created before the failure are children of the host, so stop
        // removes them.
        stop();
        if (error)
            *error = reason;
        return false;
    }
    for (const EndpointInfo& endpoint : m_endpoints)
        qCInfo(lcSim).noquote() << "terminal" << endpoint.serial << "listens on"
                                << endpoint.address;
    return true;
}

bool Simulator::openEndpoints(QString* error) {
    QList<EndpointInfo> endpoints;
    QHash<QString, SimEndpoint*> buses;
    for (std::size_t i = 0; i < m_terminals.size(); ++i) {
        const TerminalConfig& config = m_configs[qsizetype(i)];
        SimTerminal& terminal = *m_terminals[i];
        const bool onBus = config.transport == Transport::Pty && !config.bus.isEmpty();
        // Only PTY terminals share a bus. The first terminal with a given bus opens one
        // PtyEndpoint serving every terminal on that bus, and later ones reuse it and report the
        // same address. TCP terminals always get their own endpoint.
        SimEndpoint* endpoint = onBus ? buses.value(config.bus) : nullptr;
        if (!endpoint) { // a bus is opened with its first terminal
            if (config.transport == Transport::Tcp)
                endpoint = new TcpEndpoint(terminal, QHostAddress(config.host), config.port,
                                           config.everyConnection, m_host);
            else
                endpoint = new PtyEndpoint(terminalsOnBus(config.bus, terminal), m_host);
            if (!endpoint->open(error))
                return false;
            if (onBus)
                buses.insert(config.bus, endpoint);
        }
        endpoints.append({config.serial, config.transport, endpoint->address()});
        startRecordGeneration(terminal);
    }
    m_endpoints = endpoints;
    return true;
}

QList<SimTerminal*> Simulator::terminalsOnBus(const QString& bus, SimTerminal& first) const {
    // Without a bus, the terminal is alone on its line; otherwise the list follows the
    // configuration order.
    if (bus.isEmpty())
        return {&first};
    QList<SimTerminal*> terminals;
    for (std::size_t i = 0; i < m_terminals.size(); ++i) {
        const TerminalConfig& config = m_configs[qsizetype(i)];
        if (config.transport == Transport::Pty && config.bus == bus)
            terminals.append(m_terminals[i].get());
    }
    return terminals;
}

void Simulator::startRecordGeneration(SimTerminal& terminal) {
    if (terminal.recordGenerationIntervalMs() <= 0)
        return;
    // A child of the host, so that stop() ends it with the endpoints.
    auto* timer = new QTimer(m_host);
    // The timer is the context object, so the lambda runs on the simulator thread. The captured
    // reference stays valid because terminals outlive stop.
    QObject::connect(timer, &QTimer::timeout, timer, [&terminal] { terminal.generateRecord(); });
    timer->start(terminal.recordGenerationIntervalMs());
}

void Simulator::stop() {
    if (isRunning()) {
        // Endpoints own sockets and notifiers of the simulator's thread; they must die there.
        QMetaObject::invokeMethod(
            m_host, [this] { qDeleteAll(m_host->children()); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_host;
    m_host = nullptr;
    m_endpoints.clear();
}

SimTerminal* Simulator::find(std::uint32_t serial) const {
    for (const auto& terminal : m_terminals)
        if (terminal->serial() == serial)
            return terminal.get();
    return nullptr;
}

bool Simulator::setFaults(std::uint32_t serial, const FaultPlan& faults) {
    SimTerminal* terminal = find(serial);
    if (terminal)
        terminal->setFaults(faults);
    return terminal != nullptr;
}

std::optional<FaultPlan> Simulator::faults(std::uint32_t serial) const {
    if (const SimTerminal* terminal = find(serial))
        return terminal->faults();
    return std::nullopt;
}

std::optional<SimTerminalState> Simulator::state(std::uint32_t serial) const {
    if (const SimTerminal* terminal = find(serial))
        return terminal->snapshot();
    return std::nullopt;
}

bool Simulator::updateState(std::uint32_t serial,
                            const std::function<void(SimTerminalState&)>& change) {
    SimTerminal* terminal = find(serial);
    if (terminal)
        terminal->updateState(change);
    return terminal != nullptr;
}

} // namespace tavrel::sim
