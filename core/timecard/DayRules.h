#pragma once

#include "timecard/Shift.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace tavrel::timecard {

// A wall-clock time as stored (no zone), in seconds after 1970-01-01 00:00:00.
using WallSeconds = qint64;
inline constexpr WallSeconds kSecondsPerDay = 86400;
// A shift's day starts this long before the shift does, so that every punch belongs to
// exactly one day, the punches of a night shift's morning to the evening it began.
inline constexpr int kDayLeadMinutes = 6 * 60;

WallSeconds WallTime(int year, int month, int day, int hour, int minute, int second);
WallSeconds WallTime(const QDate& date);
QDate WallDate(WallSeconds time);

// The day a punch belongs to: under a shift, the 24 hours from kDayLeadMinutes before its
// start; without one (null), the calendar day.
QDate DayOf(WallSeconds punch, const Shift* shift);

enum class DayState { Off, Absent, Incomplete, Present, Late, Early, LateEarly };
QString DayStateText(DayState state);

// What one person's day came to.
struct DayCard {
    std::optional<WallSeconds> first;
    std::optional<WallSeconds> last;
    qint64 workedSeconds = 0;
    int late = 0;  // minutes
    int early = 0; // minutes
    DayState state = DayState::Off;
    bool expected = false; // a work day of the person's shift and no holiday
};

// The card of the day `date` from its punches in time order (every record counts, whatever
// its status). On a day nobody is expected (not a work day, a holiday, or no shift) nobody
// is late or leaves early.
DayCard MakeDayCard(const QDate& date, const std::vector<WallSeconds>& punches, const Shift* shift,
                    bool holiday);

} // namespace tavrel::timecard
