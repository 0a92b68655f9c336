// Listing one month out of 1,000,000 stored records through the record query, against the
// same statement run by the sqlite3 command-line program in the same run (process start
// included, output discarded), with and without the index on `CheckTime`, and in the record
// grid's order (person, then time) against that order's statement.
#include "BenchProcess.h"
#include "RecordBenchData.h"
#include "records/RecordQuery.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

using namespace tavrel;

namespace {

// Each printed time is the median of this many runs.
constexpr int kRepetitions = 5;
// March 1 to 31, 2024, given to the record cursor. The bare statements bound the same month up to
// '2024-04-01 00:00:00', inclusive.
const records::RecordRange kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};
// The month's records; the statements add their order.
const QString kSelectMonth = QStringLiteral(
    "Select Logid,Userid,Name,CheckTime,CheckType,StatusText,Sensorid,Clientid,ClientName,"
    "DeptName,Duty,WorkType,AttFlag from V_Record Where CheckTime>='2024-03-01 00:00:00' and "
    "CheckTime<='2024-04-01 00:00:00' ");
// Used for RecordOrder::Time: the month ordered by CheckTime, then Logid.
const QString kBareSql = kSelectMonth + QStringLiteral("order by CheckTime,Logid;");
// Used for RecordOrder::PersonThenTime. It keeps only records whose Userid is in Userinfo and
// orders by Userid, CheckTime, Logid.
const QString kBareGridSql =
    kSelectMonth +
    QStringLiteral("and Userid in (select Userid from Userinfo) order by Userid,CheckTime,Logid;");

// Seconds to read every record of the month, and how many there were.
std::pair<double, qint64> ListMonth(const app::DatabaseConnection& connection,
                                    records::RecordOrder order) {
    // The clock starts before the cursor is built, so opening the query counts in the time.
    QElapsedTimer clock;
    clock.start();
    records::RecordCursor cursor(connection);
    qint64 rows = 0;
    // When open fails, rows stays 0 and only the failed open is timed. main's exit status then
    // turns out 1 because indexed.rows is not above 0.
    if (cursor.open(kMarch, order)) {
        while (cursor.next())
            ++rows;
    }
    return {double(clock.nsecsElapsed()) / 1e9, rows};
}

// The bare statement: by sqlite3 when installed, else through a plain QSqlQuery.
double BareSeconds(const QString& database, const app::DatabaseConnection& connection,
                   const QString& statement) {
    // An empty path means no sqlite3 program was found, and the statement runs in-process instead.
    const QString sqlite3 = bench::Sqlite3Program();
    if (!sqlite3.isEmpty()) {
        const bench::ChildRun run =
            bench::RunTimed(sqlite3, {database, statement}, QStringLiteral("/dev/null"));
        // A failed child run counts as 0 seconds. main prints a ratio of 0 for it, and its exit
        // status requires the bare time to be above 0.
        return run.ok ? run.seconds : 0;
    }
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(connection.database());
    // Forward-only lets QSqlQuery step through the result without keeping earlier rows for
    // backward navigation.
    query.setForwardOnly(true);
    if (!query.exec(statement))
        return 0;
    // Each row is stepped over without reading any value.
    while (query.next()) {
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

struct Measurement {
    double query = 0;
    double bare = 0;
    qint64 rows = 0;
};

Measurement Measure(const QString& database, const app::DatabaseConnection& connection,
                    records::RecordOrder order = records::RecordOrder::Time) {
    const QString& statement = order == records::RecordOrder::Time ? kBareSql : kBareGridSql;
    std::vector<double> query;
    std::vector<double> bare;
    Measurement result;
    // The cursor and the bare statement alternate within each repetition, so neither side runs all
    // its repetitions first.
    for (int i = 0; i < kRepetitions; ++i) {
        const auto [seconds, rows] = ListMonth(connection, order);
        query.push_back(seconds);
        // Overwritten every repetition, so the count kept is the last run's.
        result.rows = rows;
        bare.push_back(BareSeconds(database, connection, statement));
    }
    result.query = bench::Median(query);
    result.bare = bench::Median(bare);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.db.info=false"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("records.db"));
    auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + database, {});
    if (!opened.ok() || !bench::FillRecords(*opened.connection, bench::kRecords)) {
        out << "filling the database failed\n";
        return 1;
    }
    const app::DatabaseConnection& connection = *opened.connection;
    const QString baseline = bench::Sqlite3Program().isEmpty()
                                 ? QStringLiteral("bare QSqlQuery (sqlite3 is not installed)")
                                 : QStringLiteral("sqlite3 command-line program");

    const Measurement indexed = Measure(database, connection);
    out << "records in the table:          " << bench::kRecords << "\n";
    out << "records in the month:          " << indexed.rows << " (median of " << kRepetitions
        << " runs)\n";
    out << "baseline:                      " << baseline << "\n";
    out << "record query:                  " << qRound(indexed.query * 1000) << " ms\n";
    out << "bare statement:                " << qRound(indexed.bare * 1000) << " ms\n";
    out << "ratio query / bare:            "
        << (indexed.bare > 0 ? indexed.query / indexed.bare : 0.0) << "\n";

    const Measurement grid = Measure(database, connection, records::RecordOrder::PersonThenTime);
    out << "grid order (person, time):     " << qRound(grid.query * 1000) << " ms (bare "
        << qRound(grid.bare * 1000) << " ms, " << grid.rows << " records)\n";
    out << "ratio grid order / its bare:   " << (grid.bare > 0 ? grid.query / grid.bare : 0.0)
        << "\n";

    // The index is dropped only after the indexed and grid-order measurements. A failed drop exits
    // with 1 without printing anything further.
    QSqlQuery drop(connection.database());
    if (!drop.exec(QStringLiteral("DROP INDEX Checkinout_CheckTime")))
        return 1;
    const Measurement unindexed = Measure(database, connection);
    out << "without the time index:        " << qRound(unindexed.query * 1000) << " ms (bare "
        << qRound(unindexed.bare * 1000) << " ms)\n";
    out << "ratio unindexed / indexed:     "
        << (indexed.query > 0 ? unindexed.query / indexed.query : 0.0) << "\n";
    // Succeeds only when the month held records, the bare time is above zero and the grid order
    // counted as many records as the time order.
    return indexed.rows > 0 && indexed.bare > 0 && grid.rows == indexed.rows ? 0 : 1;
}
