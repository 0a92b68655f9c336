#pragma once

#include "RecordGeneration.h"
#include "SimTerminalState.h"

namespace tavrel::sim {

// Makes the records of a generation plan, handing out its users in turn.
class SimRecordGenerator {
public:
    explicit SimRecordGenerator(RecordGeneration plan) : m_plan(std::move(plan)) {}

    // Fills a fresh terminal. Times the terminal's encoding cannot express (the days its
    // legacy calendar skips) are passed over, so the count asked for is still reached.
    void fillAtStart(SimTerminalState& state);
    // One record at the terminal's present time; false when it could not be stored.
    bool addOneNow(SimTerminalState& state);

    int intervalMs() const { return m_plan.intervalMs; }

private:
    bool add(SimTerminalState& state, const QDateTime& time, bool isNew);

    RecordGeneration m_plan;
    qsizetype m_generated = 0;
};

} // namespace tavrel::sim
