#pragma once

// The simulated terminal of the download benchmarks: one TCP terminal holding `records`
// records one second apart.
#include "Simulator.h"

#include <QTextStream>
#include <memory>

namespace tavrel::bench {

inline std::unique_ptr<sim::Simulator> StartRecordTerminal(std::uint32_t serial, int records,
                                                           QTextStream& out) {
    sim::TerminalConfig config;
    config.serial = serial;
    config.transport = sim::Transport::Tcp;
    config.records.atStart = records;
    config.records.stepSeconds = 1;
    auto simulator = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
    QString error;
    if (!simulator->start(&error)) {
        out << "cannot start the simulator: " << error << "\n";
        return nullptr;
    }
    return simulator;
}

} // namespace tavrel::bench
