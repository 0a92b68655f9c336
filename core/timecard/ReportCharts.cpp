/*
 * Derives chart series from a built ReportTable: arrivals per quarter hour of one day, taken from
 * each card's first punch, and expected versus attended persons for every day of the range.
 */
#include "timecard/ReportCharts.h"

namespace tavrel::timecard {

std::vector<int> ArrivalsPerSlot(const ReportTable& table, const QDate& date) {
    std::vector<int> quarters(kArrivalSlots, 0);
    // A date outside the table's days gives all-zero slots instead of failing.
    const qint64 day = table.from().daysTo(date);
    if (day < 0 || day >= table.dayCount())
        return quarters;
    for (qsizetype person = 0; person < table.personCount(); ++person) {
        const DayCard& card = table.card(person, int(day));
        if (!card.first)
            continue;
        // The time of day of the first punch. 08:07 is 29220 seconds, which is 487 minutes, so 487
        // / 15 puts it in slot 32.
        const qint64 seconds = *card.first - WallTime(WallDate(*card.first));
        ++quarters[std::size_t(seconds / 60 / kArrivalSlotMinutes)];
    }
    return quarters;
}

std::vector<DayPresence> PresencePerDay(const ReportTable& table) {
    std::vector<DayPresence> days(std::size_t(table.dayCount()));
    for (int day = 0; day < table.dayCount(); ++day)
        days[std::size_t(day)].date = table.from().addDays(day);
    for (qsizetype person = 0; person < table.personCount(); ++person) {
        for (int day = 0; day < table.dayCount(); ++day) {
            const DayCard& card = table.card(person, day);
            if (!card.expected)
                continue;
            ++days[std::size_t(day)].expected;
            // Only expected cards reach here, so a person punching on an unexpected day adds to
            // neither count.
            if (Attended(card.state))
                ++days[std::size_t(day)].present;
        }
    }
    return days;
}

} // namespace tavrel::timecard
