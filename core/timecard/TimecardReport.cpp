/*
 * Turns punch records into per-person day cards for a date range. VisitPersonDays reads all
 * records in one pass and keeps, for each person and day, only the first punch, the last punch and
 * their count. Cards then builds each DayCard through MakeDayCard with the person's shift and
 * whether the date is a holiday. The visitor receives each person in scope order, and that
 * person's punch buffer is freed right after.
 */
#include "timecard/TimecardReport.h"

#include "timecard/PunchReader.h"

#include <QHash>

namespace tavrel::timecard {

namespace {

// A day's punches as far as the rules need them: the first, the last and how many.
struct DayPunches {
    WallSeconds first = 0;
    WallSeconds last = 0;
    int count = 0;
};

std::vector<DayCard> Cards(const ReportRequest& request, const ReportScope& scope,
                           const ReportPerson& person, const std::vector<DayPunches>& punches) {
    std::vector<DayCard> cards;
    cards.reserve(punches.size());
    const Shift* shift = person.shift ? &*person.shift : nullptr;
    for (std::size_t i = 0; i < punches.size(); ++i) {
        const QDate date = request.from.addDays(qint64(i));
        const DayPunches& day = punches[i];
        std::vector<WallSeconds> times;
        // One punch gives only the first time, and two or more give the first and the last, so
        // MakeDayCard never sees the punches in between.
        if (day.count > 0)
            times.push_back(day.first);
        if (day.count > 1)
            times.push_back(day.last);
        cards.push_back(MakeDayCard(date, times, shift, scope.holidays.contains(date)));
    }
    return cards;
}

} // namespace

bool VisitPersonDays(const app::DatabaseConnection& db, const ReportRequest& request,
                     const ReportScope& scope, const PersonDaysVisitor& visit, QString* error,
                     const std::atomic<bool>* stop) {
    const qint64 dayCount = request.from.daysTo(request.to) + 1;
    QHash<QString, std::size_t> index;
    for (std::size_t i = 0; i < scope.persons.size(); ++i)
        index.insert(scope.persons[i].userid, i);
    // The records come in the order of the numbers as text, the persons go out by value: the
    // days of those with records wait for their turn.
    std::vector<std::vector<DayPunches>> punches(scope.persons.size());
    PunchReader reader(db);
    // The read starts the day before `from` and reaches `to` plus two days, because under an
    // overnight shift DayOf may place a punch near the range edge on a day of the range. Punches
    // that still fall outside are dropped below.
    if (!reader.open(request.from.addDays(-1), request.to.addDays(2))) {
        if (error)
            *error = reader.error();
        return false;
    }
    std::vector<DayPunches>* days = nullptr;
    const Shift* shift = nullptr;
    const qint64 firstDay = request.from.toJulianDay();
    while (reader.next()) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (reader.newPerson()) {
            const auto found = index.constFind(reader.userid());
            // Records of persons outside the scope leave days null and are skipped until the next
            // person starts.
            days = found == index.constEnd() ? nullptr : &punches[*found];
            if (days) {
                // A person's days are sized only when records arrive, so persons with none cost
                // nothing during the read.
                days->resize(std::size_t(dayCount));
                const ReportPerson& person = scope.persons[*found];
                shift = person.shift ? &*person.shift : nullptr;
            }
        }
        if (!days)
            continue;
        // Counted from the request's first day: a punch that DayOf places on the day before gives
        // -1 and is dropped.
        const qint64 day = DayOf(reader.time(), shift).toJulianDay() - firstDay;
        if (day < 0 || day >= dayCount)
            continue;
        DayPunches& held = (*days)[std::size_t(day)];
        // The first punch of a day sets first. Because each person's records come in time order,
        // last ends as the latest.
        if (held.count++ == 0)
            held.first = reader.time();
        held.last = reader.time();
    }
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return false;
    }
    for (std::size_t i = 0; i < scope.persons.size(); ++i) {
        // A person without records gets a full run of empty days, so each visit has one card per
        // day.
        if (punches[i].empty())
            punches[i].resize(std::size_t(dayCount));
        if (!visit(scope.persons[i], Cards(request, scope, scope.persons[i], punches[i])))
            return false;
        // Swapping with an empty vector releases the memory, not only the size.
        std::vector<DayPunches>().swap(punches[i]);
    }
    return true;
}

} // namespace tavrel::timecard
