#pragma once

#include "ReplySteps.h"
#include "protocol/RequestAssembler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tavrel::sim {

class SimTerminal;

// A terminal gives up on a frame whose bytes stopped coming for this long.
inline constexpr int kInterByteTimeoutMs = 500;

// One open line to a terminal: frames the incoming bytes into requests and plays the
// terminal's answers back out. Every wait is a timer on the owning thread, so one slow
// terminal never holds up another; answers to the requests of one line keep their order.
class SimSession : public QObject {
    Q_OBJECT
public:
    using WriteBytes = std::function<void(const QByteArray&)>;
    using CloseLine = std::function<void()>;

    SimSession(SimTerminal& terminal, WriteBytes write, CloseLine close, QObject* parent = nullptr);

    void receive(const QByteArray& bytes);

private:
    void dropStalledFrame();
    void scheduleNextStep();
    void runNextStep();

    SimTerminal& m_terminal;
    WriteBytes m_write;
    CloseLine m_close;
    protocol::RequestAssembler m_assembler;
    QTimer m_interByteTimer;
    QTimer m_stepTimer;
    QList<ReplyStep> m_steps;
};

} // namespace tavrel::sim
