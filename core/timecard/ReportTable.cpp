/*
 * Holds a report as one flat vector of day cards, a run of dayCount cards per person, and builds
 * each output line only when it is asked for. reserve and addPerson fill the table. rowCount and
 * row then let WriteReportTable stream every line through a ReportWriter, which ends at the first
 * write failure or when `stop` is set.
 */
#include "timecard/ReportTable.h"

namespace tavrel::timecard {

ReportTable::ReportTable(ReportKind kind, const QDate& from, const QDate& to)
    : m_kind(kind), m_from(from), m_dayCount(int(from.daysTo(to) + 1)) {}

void ReportTable::reserve(qsizetype persons) {
    m_persons.reserve(std::size_t(persons));
    m_cards.reserve(std::size_t(persons) * std::size_t(m_dayCount));
}

void ReportTable::addPerson(const ReportPerson& person, const std::vector<DayCard>& days) {
    m_persons.push_back(person);
    // A short `days` is padded with empty cards and any beyond the range are ignored, so each
    // person takes exactly m_dayCount slots and card() offsets stay aligned.
    for (int day = 0; day < m_dayCount; ++day)
        m_cards.push_back(std::size_t(day) < days.size() ? days[std::size_t(day)] : DayCard{});
}

qsizetype ReportTable::rowCount() const {
    return m_kind == ReportKind::Summary ? personCount() : personCount() * m_dayCount;
}

QStringList ReportTable::headings() const {
    return Headings(m_kind);
}

std::vector<DayCard> ReportTable::personCards(qsizetype person) const {
    // In a 31-day table, person 2's run starts at card 62.
    const auto first = m_cards.begin() + std::ptrdiff_t(person) * m_dayCount;
    return std::vector<DayCard>(first, first + m_dayCount);
}

ReportRow ReportTable::row(qsizetype index) const {
    if (m_kind == ReportKind::Summary)
        return SummaryRow(person(index), personCards(index));
    // With 31 days, index 70 is person 2 (70 / 31) and day 8 (70 % 31), dated m_from plus 8 days.
    const qsizetype owner = index / m_dayCount;
    const int day = int(index % m_dayCount);
    return TimecardRow(person(owner), m_from.addDays(day), card(owner, day));
}

WriteTableResult WriteReportTable(const ReportTable& table, ReportFormat format,
                                  const QString& fileName, const std::atomic<bool>* stop,
                                  const WriteProgress& progress) {
    WriteTableResult result;
    ReportWriter writer(format);
    if (!writer.open(fileName, table.headings())) {
        result.error = writer.errorString();
        return result;
    }
    for (qsizetype index = 0; index < table.rowCount(); ++index) {
        if (!writer.writeRow(table.row(index))) {
            result.error = writer.errorString();
            return result;
        }
        if (progress)
            progress(index + 1);
        if (stop && stop->load(std::memory_order_relaxed)) {
            // Not committed: a file of the same name stays as it was.
            result.stopped = true;
            return result;
        }
    }
    // Reached only when every line was written, so only a complete table is committed.
    result.ok = writer.commit();
    if (!result.ok)
        result.error = writer.errorString();
    return result;
}

} // namespace tavrel::timecard
