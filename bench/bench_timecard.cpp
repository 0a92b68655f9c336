// The monthly summary of 5,000 persons with 20 punches a day each over March (3.1 million
// records in an SQLite file), against the bare scan of the same records in the same order
// (person, then time) in the same run. Prints the figures; fails only on a wrong count.
#include "app/DatabaseConnection.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/SchemaUpgrade.h"
#include "app/SqliteRowInsert.h"
#include "records/SqliteRangeStatement.h"
#include "timecard/PunchReader.h"
#include "timecard/ReportRows.h"
#include "timecard/ShiftStore.h"
#include "timecard/TimecardReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sqlite3.h>

using namespace tavrel;

namespace {

constexpr int kPersons = 5000;
constexpr int kPunchesPerDay = 20;
constexpr int kDays = 31;
// 5,000 × 20 × 31 = 3,100,000 records; main requires the scan to see exactly this many.
constexpr qint64 kRecords = qint64(kPersons) * kPunchesPerDay * kDays;
// 3,100,000 / 500 = 6,200 insert calls, so the final flush finds an empty buffer.
constexpr int kRowsPerInsert = 500;
// Three repetitions; the fastest of each side is printed, not the median.
constexpr int kRepetitions = 3;
// Twenty punches 30 minutes apart run from 07:00 to 16:30.
constexpr int kMinutesBetweenPunches = 30;
const QDate kMarch(2024, 3, 1);

// One department, Deptid 1, holding all 5,000 persons, inserted in one transaction.
bool FillPersons(const app::DatabaseConnection& connection) {
    app::DatabaseTransaction transaction(connection.database());
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (1, "
                                   "'Production', 0)")) ||
        !query.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES (?, ?, "
                                      "1)")))
        return false;
    for (int person = 1; person <= kPersons; ++person) {
        query.addBindValue(QString::number(person));
        query.addBindValue(QStringLiteral("Person %1").arg(person));
        if (!query.exec())
            return false;
    }
    return transaction.commit();
}

// Each person's day from 07:00, a punch every half hour, a few seconds apart between persons.
bool FillRecords(const app::DatabaseConnection& connection) {
    app::DatabaseTransaction transaction(connection.database());
    app::SqliteRowInsert insert(connection.database());
    if (!insert.available())
        return false;
    std::vector<app::AttendanceRow> rows;
    std::vector<app::InsertOutcome> outcomes;
    // Outcomes are cleared before each insert. An empty buffer counts as success, so the last
    // flush works when the total is an exact multiple of 500.
    const auto flush = [&] {
        outcomes.clear();
        const bool ok = rows.empty() || insert.insert(rows.data(), int(rows.size()), outcomes);
        rows.clear();
        return ok;
    };
    for (int person = 1; person <= kPersons; ++person) {
        const QString userid = QString::number(person);
        for (int day = 0; day < kDays; ++day) {
            // The seconds offset is person % 60, in UTC. Person 61 starts at 07:00:01, as does
            // person 1.
            const QDateTime start(kMarch.addDays(day), QTime(7, 0, person % 60), Qt::UTC);
            for (int punch = 0; punch < kPunchesPerDay; ++punch) {
                // Punch 19 falls at 19 × 30 × 60 = 34,200 s = 9.5 h after the start, i.e. 16:30
                // plus the person's seconds.
                rows.push_back({userid, start.addSecs(qint64(punch) * kMinutesBetweenPunches * 60),
                                QStringLiteral("I"), QStringLiteral("1"), 0, 1});
                // Flushes as soon as 500 rows are buffered, so the buffer never holds more.
                if (rows.size() == kRowsPerInsert && !flush())
                    return false;
            }
        }
    }
    // Inserts the remainder, then commits everything in one transaction.
    return flush() && transaction.commit();
}

// The bare scan: the summary's statement over the same range, each row's two columns read.
std::pair<double, qint64> BareScan(const app::DatabaseConnection& connection) {
    QElapsedTimer clock;
    clock.start();
    // Runs the statement exposed by PunchReader directly on the SQLite handle, with no Qt row
    // layer in between.
    records::SqliteRangeStatement statement(app::SqliteHandle(connection.database()));
    qint64 rows = 0;
    qint64 bytes = 0;
    // Bounds run from "2024-02-29 00:00:00" (one day before March) to "2024-04-02 00:00:00" (one
    // day after the month's end).
    if (statement.open(timecard::PunchReader::Statement(),
                       kMarch.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
                       kMarch.addMonths(1).addDays(1).toString(Qt::ISODate) +
                           QStringLiteral(" 00:00:00"))) {
        while (statement.step()) {
            // The text is fetched before the bytes so that sqlite3_column_bytes reports the text's
            // length, and the scan pays for the same conversion a reader would.
            sqlite3_column_text(statement.row(), 0);
            sqlite3_column_text(statement.row(), 1);
            bytes +=
                sqlite3_column_bytes(statement.row(), 0) + sqlite3_column_bytes(statement.row(), 1);
            ++rows;
        }
    }
    // The statement is released before the result is returned.
    statement.release();
    // With no bytes read, 0 rows are reported, so a scan of empty columns fails main's count
    // check.
    return {double(clock.nsecsElapsed()) / 1e9, bytes > 0 ? rows : 0};
}

struct SummaryCounts {
    double seconds = 0;
    qint64 persons = 0;
    qint64 presentDays = 0;
};

SummaryCounts Summary(const app::DatabaseConnection& connection) {
    QElapsedTimer clock;
    clock.start();
    // March 1 to March 31; the last two request fields are left empty.
    const timecard::ReportRequest request{kMarch, kMarch.addMonths(1).addDays(-1), {}, {}};
    const auto scope = timecard::LoadReportScope(connection, request);
    SummaryCounts counts;
    // If the scope does not load, the counts stay zero and main's check fails.
    if (scope.outcome != timecard::ScopeOutcome::Done)
        return counts;
    timecard::VisitPersonDays(
        connection, request, scope.scope,
        [&](const timecard::ReportPerson& person, const std::vector<timecard::DayCard>& days) {
            const timecard::ReportRow row = timecard::SummaryRow(person, days);
            ++counts.persons;
            // Column 4 of each summary row is summed as days present. main expects 31 per person,
            // which is 155,000 in all.
            counts.presentDays += row.value(4).text.toLongLong();
            return true;
        });
    // The time covers loading the scope as well as visiting every person.
    counts.seconds = double(clock.nsecsElapsed()) / 1e9;
    return counts;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("timecard.db"));
    auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + file, {});
    // Unlike the other steps, PrepareSchema's result is checked here through complete().
    if (!opened.ok() || !app::PrepareSchema(*opened.connection).complete() ||
        !FillPersons(*opened.connection)) {
        // opened.error may be empty when the schema or the persons failed instead of the open.
        out << "bench_timecard: the database could not be made: " << opened.error << "\n";
        return 1;
    }
    const app::DatabaseConnection& connection = *opened.connection;
    timecard::Shift day;
    day.name = QStringLiteral("Day");
    // Start and end are minutes after midnight: 480 (08:00) and 1020 (17:00).
    day.start = 8 * 60;
    day.end = 17 * 60;
    if (!timecard::AddShift(connection, day).ok() ||
        !timecard::AssignShift(connection, day.name, 1, {}).ok() || !FillRecords(connection)) {
        out << "bench_timecard: the records could not be stored\n";
        return 1;
    }
    std::vector<double> bare;
    std::vector<double> summary;
    // Each repetition runs the bare scan and then the summary. Any wrong count exits at once
    // without printing the times.
    for (int i = 0; i < kRepetitions; ++i) {
        const auto [seconds, rows] = BareScan(connection);
        const SummaryCounts counts = Summary(connection);
        if (rows != kRecords || counts.persons != kPersons ||
            counts.presentDays != qint64(kPersons) * kDays) {
            out << "bench_timecard: wrong count: " << rows << " records scanned (" << kRecords
                << " stored), " << counts.persons << " persons, " << counts.presentDays
                << " days present\n";
            return 1;
        }
        bare.push_back(seconds);
        summary.push_back(counts.seconds);
    }
    const double bareBest = *std::min_element(bare.begin(), bare.end());
    const double summaryBest = *std::min_element(summary.begin(), summary.end());
    out << "bench_timecard: summary of " << kPersons << " persons over " << kDays << " days ("
        << kRecords << " records): " << summaryBest << " s; bare scan of the same records in "
        << "the same order: " << bareBest << " s; ratio bare/summary " << bareBest / summaryBest
        << " (target >= 0.5)\n";
    return 0;
}
