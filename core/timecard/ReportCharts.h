#pragma once

#include "timecard/ReportTable.h"

#include <vector>

namespace tavrel::timecard {

inline constexpr int kArrivalSlotMinutes = 15;
inline constexpr int kArrivalSlots = kMinutesPerDay / kArrivalSlotMinutes;

// How many persons came in each quarter of an hour of the day `date` (slot 0 from 00:00),
// counting each person's first punch of that day only: a person who punches again, at a
// break or to be sure, still arrived once, so the bars count persons, not punches. Under a
// night shift the first punch is that of the day the shift began.
std::vector<int> ArrivalsPerSlot(const ReportTable& table, const QDate& date);

// Of the persons expected on a day (a work day of their shift, no holiday), how many came:
// present, late, early or both, as the summary counts them.
struct DayPresence {
    QDate date;
    int expected = 0;
    int present = 0;
    // 0 to 100; 0 on a day nobody is expected.
    double percent() const { return expected > 0 ? 100.0 * present / expected : 0.0; }
};
std::vector<DayPresence> PresencePerDay(const ReportTable& table);

} // namespace tavrel::timecard
