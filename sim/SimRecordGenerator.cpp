#include "SimRecordGenerator.h"

#include "SimRecords.h"

namespace tavrel::sim {
namespace {

// A stretch of times the encoding cannot express that is longer than this is not one of the
// legacy calendar's skipped days but the end of the encoding's range.
constexpr qint64 kMaxUnencodableStretchSeconds = 2 * 86400;

} // namespace

void SimRecordGenerator::fillAtStart(SimTerminalState& state) {
    QDateTime time = m_plan.startTime;
    QDateTime lastStored = time;
    int made = 0;
    while (made < m_plan.atStart && state.records.size() < kMaxStoredRecords) {
        if (add(state, time, made >= m_plan.readAtStart)) {
            ++made;
            lastStored = time;
        } else if (m_plan.stepSeconds <= 0 ||
                   lastStored.secsTo(time) > kMaxUnencodableStretchSeconds) {
            return;
        }
        time = time.addSecs(m_plan.stepSeconds);
    }
}

bool SimRecordGenerator::addOneNow(SimTerminalState& state) {
    return add(state, state.clock(), true);
}

bool SimRecordGenerator::add(SimTerminalState& state, const QDateTime& time, bool isNew) {
    if (m_plan.users.isEmpty())
        return false;
    const std::uint64_t user = m_plan.users[m_generated % m_plan.users.size()];
    if (!AddRecord(state, user, time, 0, kDefaultAttFlag, 0, isNew))
        return false;
    ++m_generated;
    return true;
}

} // namespace tavrel::sim
