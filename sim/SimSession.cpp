/*
 * Turns one line's bytes into requests for its terminal and plays each answer back as timed steps.
 * receive feeds the assembler and queues the steps of each complete request. Two single-shot
 * timers run the session: one discards a frame whose bytes stall, and the other writes, repeats or
 * closes one step at a time.
 */
#include "SimSession.h"

#include "SimLog.h"
#include "SimTerminal.h"

namespace tavrel::sim {

SimSession::SimSession(SimTerminal& terminal, WriteBytes write, CloseLine close, QObject* parent)
    : QObject(parent), m_terminal(terminal), m_write(std::move(write)), m_close(std::move(close)) {
    m_interByteTimer.setSingleShot(true);
    m_interByteTimer.setInterval(kInterByteTimeoutMs);
    connect(&m_interByteTimer, &QTimer::timeout, this, &SimSession::dropStalledFrame);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &SimSession::runNextStep);
}

void SimSession::receive(const QByteArray& bytes) {
    m_assembler.addBytes(bytes);
    // Several frames arriving in one chunk each queue their answer behind the previous one.
    while (auto request = m_assembler.takeRequest()) {
        // A terminal stuck at its work takes up the next request it hears afresh.
        if (m_steps.removeIf([](const ReplyStep& step) { return step.repeatEveryMs > 0; }) > 0)
            m_stepTimer.stop();
        m_steps.append(m_terminal.answer(*request));
    }
    // Each chunk that leaves a partial frame restarts the stall wait, so only a gap of
    // kInterByteTimeoutMs after the latest byte drops it.
    if (m_assembler.pendingBytes() > 0)
        m_interByteTimer.start();
    else
        m_interByteTimer.stop();
    // A running step timer already leads into the queue, and restarting it would reset the wait of
    // the step in progress.
    if (!m_stepTimer.isActive())
        scheduleNextStep();
}

void SimSession::dropStalledFrame() {
    qCDebug(lcSim) << "terminal" << m_terminal.serial() << "drops" << m_assembler.pendingBytes()
                   << "bytes of an unfinished frame";
    m_assembler.discardPending();
}

void SimSession::scheduleNextStep() {
    if (m_steps.isEmpty())
        return;
    m_stepTimer.start(m_steps.first().waitMs);
}

void SimSession::runNextStep() {
    if (m_steps.isEmpty())
        return;
    // A repeating step stays at the head and is written again after each period until receive
    // removes it, so any steps behind it wait.
    if (const ReplyStep& endless = m_steps.first(); endless.repeatEveryMs > 0) {
        m_write(endless.bytes);
        m_stepTimer.start(endless.repeatEveryMs);
        return;
    }
    const ReplyStep step = m_steps.takeFirst();
    if (step.closeConnection) {
        // Whatever else was queued would have gone down the closed line.
        m_steps.clear();
        m_close();
        return;
    }
    m_write(step.bytes);
    scheduleNextStep();
}

} // namespace tavrel::sim
