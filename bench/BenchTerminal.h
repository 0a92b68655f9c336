#pragma once

// One simulated TCP terminal as the benchmarks talk to it: its own link, with no pause between
// commands, and a session that throws its result lines away.
#include "app/TerminalItem.h"
#include "link/TerminalLink.h"
#include "terminal/TerminalSession.h"

#include <atomic>

namespace tavrel::bench {

inline constexpr int kReadTimeoutMs = 2000;

struct Terminal {
    Terminal(const QString& folder, std::uint32_t serial, const QString& address)
        : link(settings(), link::PortDirectory({}, {}), std::make_shared<link::FrameLog>(folder)) {
        item.record.clientNumber = QString::number(serial);
        item.record.clientid = QString::number(serial);
        auto& machine = link.machineInfo();
        machine.TerminalNo = std::int32_t(serial);
        machine.SerialNo = serial;
        machine.LinkMode = link::Transport::Tcp;
        machine.Address = address;
        machine.SecondsTimestamps = true;
        machine.NewRecordsOnly = true;
    }
    static link::LinkSettings settings() {
        link::LinkSettings value;
        value.netReadTimeout = link::Milliseconds(kReadTimeoutMs);
        value.delayTime = link::Milliseconds(0);
        return value;
    }
    terminal::TerminalSession session() { return {link, item, results, running}; }

    struct Discard : terminal::ResultLog {
        void appendResultLine(const QString&) override {}
    } results;
    link::TerminalLink link;
    app::TerminalItem item;
    std::atomic<bool> running{true};
};

} // namespace tavrel::bench
