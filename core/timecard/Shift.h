#pragma once

#include <QString>
#include <optional>

namespace tavrel::timecard {

inline constexpr int kMinutesPerDay = 24 * 60;
// The longest shift name, as its column takes it.
inline constexpr qsizetype kMaxShiftName = 50;
// The longest grace that makes sense: a whole day.
inline constexpr int kMaxGraceMinutes = kMinutesPerDay;

// Work days as a bit per ISO weekday: bit 1 Monday ... bit 7 Sunday.
using WorkDays = unsigned;
inline constexpr WorkDays kMondayToFriday = 0b0111110;

// When a person is expected: from start to end (minutes after midnight; an end at or before
// the start is on the next day), with the minutes of grace before a late arrival or an early
// leave counts, on the work days.
struct Shift {
    int id = 0;
    QString name;
    int start = 0;
    int end = 0;
    int lateGrace = 0;
    int earlyGrace = 0;
    WorkDays workDays = kMondayToFriday;

    bool worksOn(int isoWeekday) const { return (workDays >> isoWeekday) & 1U; }
};

// "HH:MM" (00:00 to 23:59) as minutes after midnight; nothing for anything else.
std::optional<int> ParseClock(const QString& text);
QString ClockText(int minutes);

// "1-5" (a range) or "1,3,5" (a list), weekdays 1 to 7; nothing for anything else.
std::optional<WorkDays> ParseWorkDays(const QString& text);
// The digits of the work days, "12345"; the form the table stores and the list shows.
QString WorkDaysText(WorkDays days);

} // namespace tavrel::timecard
