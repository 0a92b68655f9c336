/*
 * Turns DayCards into report rows of typed cells. Each cell carries the text that the text and CSV
 * forms write, plus a number or date for spreadsheets. Every row starts with the same three person
 * cells. TimecardRow then appends the day's columns and SummaryRow the counts over the days, in
 * the order Headings lists them, so a column changed in a row builder must also change in
 * Headings.
 */
#include "timecard/ReportRows.h"

namespace tavrel::timecard {

namespace {

ReportCell Text(const QString& text) {
    return {CellKind::Text, text, 0, {}};
}

ReportCell Number(qint64 value) {
    return {CellKind::Number, QString::number(value), double(value), {}};
}

ReportCell Duration(qint64 seconds) {
    return {CellKind::Duration, DurationText(seconds), double(seconds), {}};
}

ReportCell Clock(const std::optional<WallSeconds>& time) {
    // No punch gives an empty Clock cell with value 0.
    if (!time)
        return {CellKind::Clock, {}, 0, {}};
    // Seconds since that day's midnight: 29220 becomes "08:07:00", and value keeps 29220.
    const qint64 seconds = *time - WallTime(WallDate(*time));
    return {CellKind::Clock,
            QStringLiteral("%1:%2:%3")
                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(seconds % 60, 2, 10, QLatin1Char('0')),
            double(seconds),
            {}};
}

ReportRow PersonCells(const ReportPerson& person) {
    return {Text(person.userid), Text(person.name), Text(person.department)};
}

} // namespace

bool Attended(DayState state) {
    return state == DayState::Present || state == DayState::Late || state == DayState::Early ||
           state == DayState::LateEarly;
}

QString DurationText(qint64 seconds) {
    // Cuts to whole minutes with no wrap at 24 hours: 95400 seconds is 1590 minutes, written
    // "26:30".
    const qint64 minutes = seconds / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList Headings(ReportKind kind) {
    if (kind == ReportKind::Summary)
        return {QStringLiteral("number"),     QStringLiteral("name"),
                QStringLiteral("department"), QStringLiteral("workdays"),
                QStringLiteral("present"),    QStringLiteral("absent"),
                QStringLiteral("late"),       QStringLiteral("late_minutes"),
                QStringLiteral("early"),      QStringLiteral("early_minutes"),
                QStringLiteral("incomplete"), QStringLiteral("worked")};
    return {QStringLiteral("number"), QStringLiteral("name"),   QStringLiteral("department"),
            QStringLiteral("date"),   QStringLiteral("shift"),  QStringLiteral("first"),
            QStringLiteral("last"),   QStringLiteral("worked"), QStringLiteral("late"),
            QStringLiteral("early"),  QStringLiteral("state")};
}

ReportRow TimecardRow(const ReportPerson& person, const QDate& date, const DayCard& card) {
    ReportRow row = PersonCells(person);
    row << ReportCell{CellKind::Date, date.toString(Qt::ISODate), 0, date}
        << Text(person.shift ? person.shift->name : QString()) << Clock(card.first)
        << Clock(card.last);
    // A card with a single punch still takes this branch and shows 0:00 worked.
    if (card.first) {
        row << Duration(card.workedSeconds) << Number(card.late) << Number(card.early);
    } else {
        // Nothing was punched: no time worked, nobody late or early.
        row << ReportCell{CellKind::Duration, {}, 0, {}} << ReportCell{CellKind::Number, {}, 0, {}}
            << ReportCell{CellKind::Number, {}, 0, {}};
    }
    row << Text(DayStateText(card.state));
    return row;
}

std::vector<ReportRow> TimecardRows(const ReportPerson& person, const QDate& from,
                                    const std::vector<DayCard>& days) {
    std::vector<ReportRow> rows;
    rows.reserve(days.size());
    // The date of days[i] is `from` plus i days, so days[0] must be the card of `from`.
    for (std::size_t i = 0; i < days.size(); ++i)
        rows.push_back(TimecardRow(person, from.addDays(qint64(i)), days[i]));
    return rows;
}

ReportRow SummaryRow(const ReportPerson& person, const std::vector<DayCard>& days) {
    qint64 workdays = 0, present = 0, absent = 0, late = 0, lateMinutes = 0, early = 0,
           earlyMinutes = 0, incomplete = 0, worked = 0;
    for (const DayCard& card : days) {
        workdays += card.expected ? 1 : 0;
        // Attended looks only at the state, and an unexpected day with two punches is Present, so
        // present can be larger than workdays.
        present += Attended(card.state) ? 1 : 0;
        absent += card.state == DayState::Absent ? 1 : 0;
        incomplete += card.state == DayState::Incomplete ? 1 : 0;
        // late counts days with any late minutes; lateMinutes adds up their minutes. The same
        // holds for early.
        late += card.late > 0 ? 1 : 0;
        lateMinutes += card.late;
        early += card.early > 0 ? 1 : 0;
        earlyMinutes += card.early;
        // Whole minutes a day, as the day's line shows them.
        worked += card.workedSeconds / 60 * 60;
    }
    return PersonCells(person) << Number(workdays) << Number(present) << Number(absent)
                               << Number(late) << Number(lateMinutes) << Number(early)
                               << Number(earlyMinutes) << Number(incomplete) << Duration(worked);
}

} // namespace tavrel::timecard
