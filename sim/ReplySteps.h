#pragma once

#include "FaultPlan.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace tavrel::sim {

// One thing a terminal does on the wire: wait, then write bytes or close the connection.
// A step with repeatEveryMs writes its bytes again at that interval until the terminal hears
// another request; nothing after it is sent.
struct ReplyStep {
    int waitMs = 0;
    QByteArray bytes;
    bool closeConnection = false;
    int repeatEveryMs = 0;

    friend bool operator==(const ReplyStep&, const ReplyStep&) = default;
};

// Turns a finished reply frame into what the fault plan puts on the wire.
QList<ReplyStep> BuildReplySteps(const FaultPlan& faults, std::uint32_t terminalId,
                                 const QByteArray& reply);

// The steps of a terminal that hears a request and does not answer it.
QList<ReplyStep> BuildNoAnswerSteps(const FaultPlan& faults);

} // namespace tavrel::sim
