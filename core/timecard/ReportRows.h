#pragma once

#include "timecard/DayRules.h"
#include "timecard/ReportScope.h"

#include <QList>
#include <QStringList>
#include <vector>

namespace tavrel::timecard {

// What a cell holds, so that a spreadsheet gets it typed: a date as a date, a punch as a time
// of day, a worked time as a duration, counts and minutes as numbers.
enum class CellKind { Text, Date, Clock, Duration, Number };

struct ReportCell {
    CellKind kind = CellKind::Text;
    QString text;     // as the text and CSV forms write it; empty where nothing applies
    double value = 0; // Clock and Duration: seconds; Number: the number
    QDate date;       // Date only
};
using ReportRow = QList<ReportCell>;

enum class ReportKind { Timecard, Summary };

// The column names of a report, as the files and the standard output head them.
QStringList Headings(ReportKind kind);

// A person's line of one day.
ReportRow TimecardRow(const ReportPerson& person, const QDate& date, const DayCard& card);
// A person's line per day, from `from` on.
std::vector<ReportRow> TimecardRows(const ReportPerson& person, const QDate& from,
                                    const std::vector<DayCard>& days);
// A person's counts over the days.
ReportRow SummaryRow(const ReportPerson& person, const std::vector<DayCard>& days);

// Whether the person came as expected: present, late, early or both; the summary's
// "present" counts these days.
bool Attended(DayState state);

// Worked time as "H:MM", whole minutes, hours beyond 24 as they come.
QString DurationText(qint64 seconds);

} // namespace tavrel::timecard
