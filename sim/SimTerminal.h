#pragma once

#include "FaultPlan.h"
#include "ReplySteps.h"
#include "SimRecordGenerator.h"
#include "SimTerminalState.h"
#include "TerminalConfig.h"

#include <QList>
#include <QMutex>
#include <functional>

namespace tavrel::protocol {
struct Request;
}

namespace tavrel::sim {

class CommandTable;

// One simulated terminal, independent of how it is reached. Its endpoint lives on the
// simulator's thread while tests read the state and change the faults from theirs, so
// every access goes through the mutex.
class SimTerminal {
public:
    explicit SimTerminal(const TerminalConfig& config);

    std::uint32_t serial() const { return m_serial; }

    // Carries out one request and says what goes on the wire in return. Requests addressed
    // to another terminal get nothing, not even a log entry: on a shared line, or while the
    // program probes ports, they are simply not meant for this terminal.
    QList<ReplyStep> answer(const protocol::Request& request);

    FaultPlan faults() const;
    void setFaults(const FaultPlan& faults);

    SimTerminalState snapshot() const;
    void updateState(const std::function<void(SimTerminalState&)>& change);

    // The record the configuration asks for every so often while the terminal runs.
    void generateRecord();
    int recordGenerationIntervalMs() const { return m_generator.intervalMs(); }

private:
    enum class BlockReadFault { None, BadCrc, Silent, ShortCount, Late };
    // The fault planned for this block read (records or users), counted off the plan.
    BlockReadFault takeBlockReadFault(std::uint8_t command);
    // Whether the plan refuses this user or template command, counted off the plan.
    bool takeRefusal(std::uint8_t command);

    const std::uint32_t m_serial;
    const CommandTable& m_commands;
    mutable QMutex m_mutex;
    SimTerminalState m_state;
    FaultPlan m_faults;
    SimRecordGenerator m_generator;
};

} // namespace tavrel::sim
