#pragma once

#include "timecard/ReportRows.h"
#include "timecard/ReportWriter.h"

#include <QDate>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

namespace tavrel::timecard {

// A report kept as its persons' days rather than as its lines, so that a month of tens of
// thousands of persons stays small: a line is made when it is asked for. Persons are kept in
// the order they were added (the report's number order).
class ReportTable {
public:
    ReportTable(ReportKind kind, const QDate& from, const QDate& to);

    // Room for this many persons at once: a month of tens of thousands grown by doubling
    // would copy every card kept so far, on the thread that shows them.
    void reserve(qsizetype persons);
    // `days` holds one card per day of the range, from its first day.
    void addPerson(const ReportPerson& person, const std::vector<DayCard>& days);

    ReportKind kind() const { return m_kind; }
    QDate from() const { return m_from; }
    QDate to() const { return m_from.addDays(m_dayCount - 1); }
    int dayCount() const { return m_dayCount; }
    qsizetype personCount() const { return qsizetype(m_persons.size()); }
    // A line per person and day for a time card, per person for a summary.
    qsizetype rowCount() const;
    QStringList headings() const;
    ReportRow row(qsizetype index) const;

    const ReportPerson& person(qsizetype index) const { return m_persons[std::size_t(index)]; }
    const DayCard& card(qsizetype person, int day) const {
        return m_cards[std::size_t(person) * std::size_t(m_dayCount) + std::size_t(day)];
    }

private:
    std::vector<DayCard> personCards(qsizetype person) const;

    ReportKind m_kind;
    QDate m_from;
    int m_dayCount;
    std::vector<ReportPerson> m_persons;
    std::vector<DayCard> m_cards; // person by person, a card per day
};

// Called after every line written, with the number written so far.
using WriteProgress = std::function<void(qsizetype written)>;

struct WriteTableResult {
    bool ok = false;
    bool stopped = false; // the file was left as it was
    QString error;
};

// Every line of the table into a file of the format under its headings; the file takes the
// place of one of the same name only when complete. `stop` is looked at after every line.
WriteTableResult WriteReportTable(const ReportTable& table, ReportFormat format,
                                  const QString& fileName, const std::atomic<bool>* stop,
                                  const WriteProgress& progress);

} // namespace tavrel::timecard
