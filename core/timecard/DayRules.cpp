/*
 * Converts between calendar dates and zone-less wall seconds through the Julian day number, places
 * punches on a shift's working day, and grades one day's punches against the shift. DayOf decides
 * which date a punch is filed under. MakeDayCard then needs that date's punches sorted by time and
 * the holiday flag from the caller.
 */
#include "timecard/DayRules.h"

namespace tavrel::timecard {

namespace {

// The Julian day number of 1970-01-01, so a date's Julian day minus this gives days since the
// epoch.
constexpr qint64 kUnixJulianDay = 2440588;
constexpr int kSecondsPerMinute = 60;

// Rounds toward negative infinity, not toward zero, so a time one second before the epoch falls on
// the day before: FloorDiv(-1, 86400) is -1, where plain division gives 0.
qint64 FloorDiv(qint64 value, qint64 divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

WallSeconds WallTime(const QDate& date) {
    return (date.toJulianDay() - kUnixJulianDay) * kSecondsPerDay;
}

WallSeconds WallTime(int year, int month, int day, int hour, int minute, int second) {
    return WallTime(QDate(year, month, day)) + hour * 3600 + minute * kSecondsPerMinute + second;
}

QDate WallDate(WallSeconds time) {
    return QDate::fromJulianDay(FloorDiv(time, kSecondsPerDay) + kUnixJulianDay);
}

QDate DayOf(WallSeconds punch, const Shift* shift) {
    if (!shift)
        return WallDate(punch);
    // A night shift starting at 22:00 (1320 minutes) gives 1320 - 360 = 960 minutes. A punch at
    // 03:00 minus 16 hours is 11:00 the day before, so it counts for the evening the shift began.
    return WallDate(punch - qint64(shift->start - kDayLeadMinutes) * kSecondsPerMinute);
}

QString DayStateText(DayState state) {
    switch (state) {
    case DayState::Off:
        return QStringLiteral("off");
    case DayState::Absent:
        return QStringLiteral("absent");
    case DayState::Incomplete:
        return QStringLiteral("incomplete");
    case DayState::Present:
        return QStringLiteral("present");
    case DayState::Late:
        return QStringLiteral("late");
    case DayState::Early:
        return QStringLiteral("early");
    case DayState::LateEarly:
        return QStringLiteral("late,early");
    }
    return {};
}

DayCard MakeDayCard(const QDate& date, const std::vector<WallSeconds>& punches, const Shift* shift,
                    bool holiday) {
    DayCard card;
    card.expected = shift && shift->worksOn(date.dayOfWeek()) && !holiday;
    if (punches.empty()) {
        card.state = card.expected ? DayState::Absent : DayState::Off;
        return card;
    }
    card.first = punches.front();
    card.last = punches.back();
    // With one punch, first and last are the same, so the worked time is 0.
    card.workedSeconds = *card.last - *card.first;
    if (punches.size() == 1) {
        card.state = DayState::Incomplete;
        return card;
    }
    card.state = DayState::Present;
    if (!card.expected)
        return card;
    const WallSeconds start = WallTime(date) + qint64(shift->start) * kSecondsPerMinute;
    // A shift that ends at or before its start runs past midnight: 22:00 to 06:00 gives 360 + 1440
    // - 1320 = 480 minutes. Equal start and end give a full 1440.
    const int length = shift->end > shift->start ? shift->end - shift->start
                                                 : shift->end + kMinutesPerDay - shift->start;
    const WallSeconds end = start + qint64(length) * kSecondsPerMinute;
    // Negative when the first punch comes before the start. Example: first punch 08:07:30, start
    // 08:00, grace 5 gives 7 late minutes; with grace 7 it gives 0, since only minutes above the
    // grace count.
    const qint64 lateMinutes = FloorDiv(*card.first - start, kSecondsPerMinute);
    const qint64 earlyMinutes = FloorDiv(end - *card.last, kSecondsPerMinute);
    card.late = lateMinutes > shift->lateGrace ? int(lateMinutes) : 0;
    card.early = earlyMinutes > shift->earlyGrace ? int(earlyMinutes) : 0;
    if (card.late > 0)
        card.state = card.early > 0 ? DayState::LateEarly : DayState::Late;
    else if (card.early > 0)
        card.state = DayState::Early;
    return card;
}

} // namespace tavrel::timecard
