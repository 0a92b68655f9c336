#pragma once

#include "FaultPlan.h"
#include "SimRecords.h"
#include "SimTerminalState.h"
#include "TerminalConfig.h"

#include <QList>
#include <QString>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::sim {

class SimTerminal;

struct EndpointInfo {
    std::uint32_t serial = 0;
    Transport transport = Transport::Tcp;
    // "127.0.0.1:PORT" or "/dev/pts/N".
    QString address;
};

// A set of simulated terminals served from a thread of their own, so that code under test
// may block on the calling thread while the terminals answer. Every method is meant for the
// thread that created the simulator; the state and fault accessors may be used from any.
class Simulator {
public:
    explicit Simulator(QList<TerminalConfig> terminals);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Returns once every terminal listens, or false with the reason in error.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }

    // One entry per terminal, in configuration order; empty while not running.
    QList<EndpointInfo> endpoints() const { return m_endpoints; }

    // False when no terminal has that serial number.
    bool setFaults(std::uint32_t serial, const FaultPlan& faults);
    std::optional<FaultPlan> faults(std::uint32_t serial) const;
    std::optional<SimTerminalState> state(std::uint32_t serial) const;
    bool updateState(std::uint32_t serial, const std::function<void(SimTerminalState&)>& change);

private:
    SimTerminal* find(std::uint32_t serial) const;
    bool openEndpoints(QString* error);
    // The terminals that share the pseudo-terminal of a bus, in configuration order.
    QList<SimTerminal*> terminalsOnBus(const QString& bus, SimTerminal& first) const;
    void startRecordGeneration(SimTerminal& terminal);

    QList<TerminalConfig> m_configs;
    std::vector<std::unique_ptr<SimTerminal>> m_terminals;
    QList<EndpointInfo> m_endpoints;
    QThread m_thread;
    // Parent of the endpoints; lives on m_thread.
    QObject* m_host = nullptr;
};

} // namespace tavrel::sim
