#pragma once

#include "FaultPlan.h"
#include "RecordGeneration.h"
#include "SimTerminalState.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrel::sim {

enum class Transport { Tcp, Pty };

// One simulated terminal as the config file describes it.
struct TerminalConfig {
    std::uint32_t serial = 0;
    QString model = QStringLiteral("SIM");
    QString firmware = QStringLiteral("V1.53 80");
    QByteArray parameterBlock1 = QByteArray(kParameterBlock1Size, '\0');
    QByteArray parameterBlock2 = SimSettings{}.parameterBlock2;
    // Nothing: the default block with a MAC address made from the serial number.
    std::optional<QByteArray> network;
    Transport transport = Transport::Tcp;
    // Pseudo-terminal terminals naming the same bus share one line, as terminals on an RS485
    // bus do: each hears every request and answers those addressed to it. Empty: a line of
    // its own.
    QString bus;
    QString host = QStringLiteral("127.0.0.1");
    // 0 lets the system pick a free port; the simulator reports the one it got.
    std::uint16_t port = 0;
    // A TCP terminal that serves every connection at once, all on its one memory and one
    // record read position, as some terminals do. False: a new connection replaces the
    // current one.
    bool everyConnection = false;
    RecordCounts counts;
    RecordGeneration records;
    UserGeneration users;
    FaultPlan faults;
};

} // namespace tavrel::sim
