/*
 * Turns SIGINT and SIGTERM into a stop request while a StopSignals object lives. One C handler
 * sets a process-wide atomic flag and stops the registered runner. The constructor clears the flag
 * and installs the handler, and the destructor restores default handling. sleep polls the flag in
 * short steps.
 */
#include "StopSignals.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <csignal>

namespace tavrel::cli {
namespace {

// sleep wakes at least this often to check the flag, so a signal ends a wait within about 100 ms.
constexpr std::chrono::milliseconds kSignalCheck{100};

std::atomic<bool> g_stopRequested{false};
// Only one runner at a time; a newer StopSignals replaces it, and any destructor clears it.
engine::OperationRunner* g_stoppedRunner = nullptr;

extern "C" void onStopSignal(int) {
    g_stopRequested = true;
    if (g_stoppedRunner)
        g_stoppedRunner->stop();
}

} // namespace

StopSignals::StopSignals(engine::OperationRunner* runner) {
    g_stopRequested = false;
    g_stoppedRunner = runner;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    g_stoppedRunner = nullptr;
}

bool StopSignals::requested() const {
    return g_stopRequested.load();
}

bool StopSignals::sleep(std::chrono::milliseconds duration) const {
    const QDeadlineTimer deadline(duration);
    while (!requested() && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kSignalCheck.count(), deadline.remainingTime())));
    return !requested();
}

} // namespace tavrel::cli
