// The date-range query of `V_Record` and the whole export path on SQLite and on a real
// PostgreSQL server: range edges, order, joined columns, the time index, stop and progress.
#include "../app/PostgresCluster.h"
#include "RecordFixture.h"
#include "records/ExportMessages.h"
#include "records/RecordExport.h"
#include "records/RecordQuery.h"

#include <QFile>
#include <QTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

// kFrom and kTo are the inclusive day range most tests query. rangeEdgesAndOrder shows that it
// takes in 2024-03-08 00:00:00 but not 2024-03-08 00:00:01.
const QDate kFrom(2024, 3, 5);
const QDate kTo(2024, 3, 7);

// Builds a time on the given day of March 2024 from plain numbers, so the test data and the
// expected "yyyy-MM-dd HH:mm:ss" strings can be read side by side.
QDateTime At(int day, int hour, int minute, int second) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// One listed row split back into its person and its time text, so a test can compare each part on
// its own.
struct Listed {
    QString userid;
    QString time;
};

// What is left of the cursor's rows, as "userid time".
QStringList Drain(records::RecordCursor& cursor) {
    // Only the rows after the cursor's current position are collected: a row already stepped to by
    // next() before the call is not repeated.
    QStringList rows;
    // Each row becomes "userid time", e.g. person 123 at 9:00 on March 5 gives "123 2024-03-05
    // 09:00:00". A single space separates the two, which ListAll relies on when it splits them.
    while (cursor.next()) {
        rows << cursor.record().userid + u' ' +
                    cursor.record().checkTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return rows;
}

std::vector<Listed> ListAll(const app::DatabaseConnection& connection,
                            const records::RecordRange& range) {
    std::vector<Listed> rows;
    records::RecordCursor cursor(connection);
    // A cursor that fails to open gives an empty list, the same as an empty range. A test that
    // must tell the two apart calls open itself and checks cursor.error().
    if (!cursor.open(range))
        return rows;
    for (const QString& row : Drain(cursor))
        rows.push_back({row.section(u' ', 0, 0), row.section(u' ', 1)});
    return rows;
}

bool HasTimeIndex(const app::DatabaseConnection& connection) {
    QSqlQuery query(connection.database());
    // SQLite keeps an index name as it was written, while PostgreSQL folds unquoted names to lower
    // case, so each catalog is asked for its own spelling.
    const QString statement =
        connection.dialect() == SqlDialect::Sqlite
            ? QStringLiteral("Select name from sqlite_master where type='index' and "
                             "name='Checkinout_CheckTime'")
            : QStringLiteral("Select indexname from pg_indexes where "
                             "indexname='checkinout_checktime'");
    // Gives true only if the catalog query runs and returns at least one row. A failed query reads
    // the same as a missing index.
    return query.exec(statement) && query.next();
}

} // namespace

class TestRecordQuery : public QObject {
    Q_OBJECT

private slots:
    void rangeEdgesAndOrder_data() { addDialects(); }
    void rangeEdgesAndOrder();
    void listsTheJoinedColumns_data() { addDialects(); }
    void listsTheJoinedColumns();
    void listsNullsAndNumbersAsStored_data() { addDialects(); }
    void listsNullsAndNumbersAsStored();
    void listsEachRowsOwnTexts_data() { addDialects(); }
    void listsEachRowsOwnTexts();
    void reopensForAnotherRangeAndOrder_data() { addDialects(); }
    void reopensForAnotherRangeAndOrder();
    void emptyRange_data() { addDialects(); }
    void emptyRange();
    void timeIndexOnNewAndUpgradedDatabases_data() { addDialects(); }
    void timeIndexOnNewAndUpgradedDatabases();
    void exportsTheRange_data() { addDialects(); }
    void exportsTheRange();
    void stopKeepsWhatWasWritten_data() { addDialects(); }
    void stopKeepsWhatWasWritten();
    void refusesWithoutFields();

private:
    // Every _data slot calls this, so each test runs once per dialect. The rows fill the column
    // that the test reads with QFETCH(SqlDialect, dialect).
    void addDialects() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << SqlDialect::Sqlite;
        QTest::newRow("postgresql") << SqlDialect::PostgreSql;
    }
    // Hands each test its database through TAVREL_OPEN_EMPTY and gives the folder where export
    // files are written.
    test::TestDatabases m_databases;
};

// Whole days from the first through the last, plus a record at midnight right after the
// last; time order, records of the same second in storage order.
void TestRecordQuery::rangeEdgesAndOrder() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // The records are stored out of time order and include near misses on both edges (March 4
    // 23:59:59 and March 8 00:00:01), so the query itself has to filter and sort.
    const struct {
        QString userid;
        QDateTime time;
    } stored[] = {
        {test::kPlainUser, At(7, 12, 0, 0)},  {test::kPlainUser, At(4, 23, 59, 59)},
        {test::kPlainUser, At(8, 0, 0, 1)},   {test::kPlainUser, At(8, 0, 0, 0)},
        {test::kQuotedUser, At(5, 0, 0, 0)},  {test::kPlainUser, At(5, 0, 0, 0)},
        {test::kPlainUser, At(6, 9, 30, 15)},
    };
    for (const auto& record : stored)
        QVERIFY(test::StoreRecord(*connection, record.userid, record.time));

    const std::vector<Listed> rows = ListAll(*connection, {kFrom, kTo});
    // Of the seven stored records, five fall in the range. The two at March 5 midnight keep their
    // storage order: kQuotedUser was stored first, so it is listed first.
    const std::vector<std::pair<QString, QString>> expected{
        {test::kQuotedUser, "2024-03-05 00:00:00"}, {test::kPlainUser, "2024-03-05 00:00:00"},
        {test::kPlainUser, "2024-03-06 09:30:15"},  {test::kPlainUser, "2024-03-07 12:00:00"},
        {test::kPlainUser, "2024-03-08 00:00:00"},
    };
    QCOMPARE(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].userid, expected[i].first);
        QCOMPARE(rows[i].time, expected[i].second);
    }
    // The count must agree with the listing. Here that is 5, including the March 8 midnight
    // record.
    QCOMPARE(records::CountRecords(*connection, {kFrom, kTo}), qint64(expected.size()));
    // One day alone.
    QCOMPARE(records::CountRecords(*connection, {QDate(2024, 3, 6), QDate(2024, 3, 6)}), qint64(1));
}

void TestRecordQuery::listsTheJoinedColumns() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // Check type "O" is given explicitly, so the listed checkType and statusText can be tied to
    // it.
    QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(5, 8, 7, 9), "O"));
    // A record whose person is unknown has nothing to join with and is not listed.
    QVERIFY(test::StoreRecord(*connection, QStringLiteral("999"), At(5, 8, 7, 9)));

    // Both records share the same second, so any row beyond the first would have to be the unknown
    // person's.
    records::RecordCursor cursor(*connection);
    QVERIFY2(cursor.open({kFrom, kTo}), qPrintable(cursor.error()));
    QVERIFY(cursor.next());
    const records::ListedRecord& record = cursor.record();
    QCOMPARE(record.userid, test::kQuotedUser);
    // The fixture's name contains a comma and double quotes, so it must come back exactly as
    // stored.
    QCOMPARE(record.name, QStringLiteral("Li, \"Wei\""));
    QCOMPARE(record.checkTime.time(), QTime(8, 7, 9));
    QCOMPARE(record.checkType, QStringLiteral("O"));
    // Status 1 ("O") by its meaning, as a new database names it.
    QCOMPARE(record.statusText, QStringLiteral("签退"));
    QCOMPARE(record.sensorid, QStringLiteral("1"));
    QCOMPARE(record.clientid, QStringLiteral("1001"));
    QCOMPARE(record.clientName, QStringLiteral("Front door"));
    QCOMPARE(record.deptName, QStringLiteral("Sales"));
    QCOMPARE(record.duty, QStringLiteral("Line\nlead"));
    QCOMPARE(record.attFlag, 1);
    // After the last row, next() returning false with an empty error marks the normal end, not a
    // failure.
    QVERIFY(!cursor.next());
    QVERIFY(cursor.error().isEmpty());
}

// A person without name or duty lists both as null texts; numbers and the record's own key
// come as stored.
void TestRecordQuery::listsNullsAndNumbersAsStored() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // Person 55 has no Name or Duty. Its record carries WorkType at the int maximum and AttFlag
    // 15, so the joined null texts and the numbers can be checked as they pass through unchanged.
    QVERIFY(test::ExecuteAll(
        connection->database(),
        {QStringLiteral("Insert into Userinfo(Userid,Deptid) values('55',1)"),
         QStringLiteral("Insert into Checkinout(Userid,CheckTime,CheckType,Sensorid,WorkType,"
                        "AttFlag) values('55','2024-03-06 23:59:59','O','1',2147483647,15)")}));
    // Stored at the same second as person 55's record but later, so storage order decides which
    // comes first.
    QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(6, 23, 59, 59)));
    QSqlQuery keys(connection->database());
    // As text, '55' sorts after '123', so descending Userid puts person 55's key first. That
    // matches the order the cursor lists them in.
    QVERIFY(keys.exec(QStringLiteral("Select Logid from Checkinout order by Userid desc")));
    std::vector<qint64> logids;
    while (keys.next())
        logids.push_back(keys.value(0).toLongLong());
    QCOMPARE(logids.size(), std::size_t(2));

    records::RecordCursor cursor(*connection);
    QVERIFY2(cursor.open({kFrom, kTo}), qPrintable(cursor.error()));
    QVERIFY(cursor.next());
    const records::ListedRecord& record = cursor.record();
    QCOMPARE(record.logid, logids[0]);
    QCOMPARE(record.userid, QStringLiteral("55"));
    QVERIFY(record.name.isNull());
    QVERIFY(record.duty.isNull());
    // The listed time is expected as a UTC date-time holding the stored wall-clock value.
    QCOMPARE(record.checkTime, QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59), Qt::UTC));
    QCOMPARE(record.checkType, QStringLiteral("O"));
    QCOMPARE(record.deptName, QStringLiteral("Sales"));
    QCOMPARE(record.workType, 2147483647);
    QCOMPARE(record.attFlag, 15);
    QVERIFY(cursor.next());
    QCOMPARE(cursor.record().logid, logids[1]);
    QCOMPARE(cursor.record().name, QStringLiteral("张三"));
    QCOMPARE(cursor.record().duty, QStringLiteral("Clerk"));
    QCOMPARE(cursor.record().workType, 0);
    QVERIFY(!cursor.next());
    QVERIFY(cursor.error().isEmpty());
}

// Texts that repeat, vanish and come back from row to row are listed as each row holds them:
// an empty name stays apart from a missing one.
void TestRecordQuery::listsEachRowsOwnTexts() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // Twelve names alternate between values, nulls and empty strings, with runs of repeats. Each
    // person gets userid 500+i and a record at 08:i:00, so the listing order equals the vector
    // order.
    const std::vector<std::optional<QString>> names{
        QStringLiteral("Ann"), QStringLiteral("Ann"), std::nullopt,          std::nullopt,
        QString(""),           QString(""),           std::nullopt,          QString(""),
        QStringLiteral("Ann"), QStringLiteral("Åsa"), QStringLiteral("Åsa"), QStringLiteral("Ann")};
    QSqlQuery insert(connection->database());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString userid = QString::number(500 + i);
        QVERIFY(insert.prepare(
            QStringLiteral("Insert into Userinfo(Userid,Name,Deptid) values(?,?,1)")));
        insert.addBindValue(userid);
        // A null QVariant of type QString binds SQL NULL, while QString("") binds an empty text.
        // This keeps the two cases apart in storage.
        insert.addBindValue(names[i] ? QVariant(*names[i])
                                     : QVariant(QMetaType::fromType<QString>()));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        QVERIFY(test::StoreRecord(*connection, userid, At(6, 8, int(i), 0)));
    }

    records::RecordCursor cursor(*connection);
    QVERIFY(cursor.open({kFrom, kTo}));
    for (const std::optional<QString>& name : names) {
        QVERIFY(cursor.next());
        // QCOMPARE on QString treats null and empty as equal, so isNull is checked separately to
        // keep "" apart from a missing name.
        QCOMPARE(cursor.record().name.isNull(), !name.has_value());
        QCOMPARE(cursor.record().name, name.value_or(QString()));
    }
    QVERIFY(!cursor.next());
}

// One cursor serves query after query: a query closed part-way leaves nothing behind for the
// next range or order.
void TestRecordQuery::reopensForAnotherRangeAndOrder() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // On March 5, kQuotedUser's 08:00 record comes before kPlainUser's 09:00 one, although it was
    // stored second.
    for (const auto& [userid, time] :
         {std::pair{test::kPlainUser, At(5, 9, 0, 0)}, std::pair{test::kQuotedUser, At(5, 8, 0, 0)},
          std::pair{test::kPlainUser, At(6, 7, 0, 0)},
          std::pair{test::kQuotedUser, At(7, 6, 0, 0)}})
        QVERIFY(test::StoreRecord(*connection, userid, time));
    // The userids shown here are the fixture's: kPlainUser is 123 and kQuotedUser is 7.
    const QStringList byTime{"7 2024-03-05 08:00:00", "123 2024-03-05 09:00:00",
                             "123 2024-03-06 07:00:00", "7 2024-03-07 06:00:00"};

    records::RecordCursor cursor(*connection);
    QVERIFY(cursor.open({kFrom, kTo}));
    QVERIFY(cursor.next());
    QCOMPARE(cursor.record().userid, test::kQuotedUser);
    // Closed after reading one row. The reopen then uses a shorter range and person order, and
    // must not mix in the earlier query's rows.
    cursor.close();
    QVERIFY(cursor.open({QDate(2024, 3, 6), kTo}, records::RecordOrder::PersonThenTime));
    QCOMPARE(Drain(cursor), QStringList({"123 2024-03-06 07:00:00", "7 2024-03-07 06:00:00"}));
    // Reopened with a row already read and without close(). The second open must restart from the
    // first row, not continue the open query.
    QVERIFY(cursor.open({kFrom, kTo}));
    QVERIFY(cursor.next());
    QVERIFY(cursor.open({kFrom, kTo}));
    QCOMPARE(Drain(cursor), byTime);
    QVERIFY(cursor.error().isEmpty());
}

void TestRecordQuery::emptyRange() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(5, 8, 0, 0)));
    // The only stored record is on March 5, outside this April range.
    const records::RecordRange range{QDate(2024, 4, 1), QDate(2024, 4, 30)};
    QCOMPARE(records::CountRecords(*connection, range), qint64(0));
    QVERIFY(ListAll(*connection, range).empty());

    // Nothing to export is refused, and the file of an earlier export stays as it was.
    const QString file = m_databases.folder().filePath(
        QStringLiteral("empty-%1.csv").arg(test::DialectName(dialect)));
    {
        // Seeds the target file with known content, so the test can show that a refused export
        // neither truncates nor overwrites it.
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export\r\n");
    }
    records::ExportSettings settings;
    settings.format = records::ExportFormat::Csv;
    const records::ExportResult result = records::ExportRecords(*connection, range, settings, file);
    QVERIFY(!result.ok);
    // A refused export reports its fixed message and zero records.
    QCOMPARE(result.error, QStringLiteral("没有记录"));
    QCOMPARE(result.records, 0);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("earlier export\r\n"));
}

// New databases get the index with their tables, older ones through the upgrade.
void TestRecordQuery::timeIndexOnNewAndUpgradedDatabases() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    // On an empty database, preparing the schema creates the tables together with the time index.
    app::PrepareSchema(*connection);
    QVERIFY(HasTimeIndex(*connection));

    // Dropping the index and T_UpdateClient makes the database look older. The next PrepareSchema
    // then runs its upgrade, which upgrade.ran confirms.
    QVERIFY(
        test::ExecuteAll(connection->database(), {QStringLiteral("DROP INDEX Checkinout_CheckTime"),
                                                  QStringLiteral("DROP TABLE T_UpdateClient")}));
    QVERIFY(!HasTimeIndex(*connection));
    const app::UpgradeResult upgrade = app::PrepareSchema(*connection);
    QVERIFY(upgrade.ran);
    // failedSteps names each upgrade step that failed. The index step must not be among them, and
    // the index must exist afterwards.
    QVERIFY(!upgrade.failedSteps.contains(QStringLiteral("index Checkinout.CheckTime")));
    QVERIFY(HasTimeIndex(*connection));
}

void TestRecordQuery::exportsTheRange() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(5, 8, 7, 9)));
    QVERIFY(test::StoreRecord(*connection, test::kQuotedUser, At(6, 17, 30, 0), "O"));
    // The March 9 record falls outside March 5 to 7, so only two records are exported.
    QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(9, 8, 0, 0)));

    const QString file = m_databases.folder().filePath(
        QStringLiteral("range-%1.txt").arg(test::DialectName(dialect)));
    std::vector<qint64> progress;
    // Default settings and no stop flag. The callback records the running count after each record,
    // giving {1, 2}.
    const records::ExportResult result =
        records::ExportRecords(*connection, {kFrom, kTo}, records::ExportSettings{}, file, nullptr,
                               [&](qint64 written) { progress.push_back(written); });
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!result.stopped);
    QCOMPARE(result.records, 2);
    QCOMPARE(progress, (std::vector<qint64>{1, 2}));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // In the default layout the userid is padded with zeros to six digits ("123" becomes
    // "000123"), then come the time, a field the fixture sets to 1, and the check type. Fields are
    // separated by tabs and lines end with CRLF.
    QCOMPARE(written.readAll(), QByteArray("000123\t2024-03-05 08:07:09\t1\tI\r\n"
                                           "000007\t2024-03-06 17:30:00\t1\tO\r\n"));
}

void TestRecordQuery::stopKeepsWhatWasWritten() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    // Five records one minute apart, 08:00 through 08:04.
    for (int minute = 0; minute < 5; ++minute)
        QVERIFY(test::StoreRecord(*connection, test::kPlainUser, At(5, 8, minute, 0)));

    const QString file = m_databases.folder().filePath(
        QStringLiteral("stopped-%1.txt").arg(test::DialectName(dialect)));
    records::ExportSettings settings;
    settings.fieldMask = 4; // the time alone
    // In this pattern, "hh" gives the hour and "nn" the minutes, as the expected "08:00" shows.
    settings.datePattern = QStringLiteral("hh:nn");
    std::atomic<bool> stop{false};
    const records::ExportResult result =
        records::ExportRecords(*connection, {kFrom, kTo}, settings, file, &stop,
                               [&](qint64 written) { stop = written == 2; });
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.stopped);
    QCOMPARE(result.records, 2);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("08:00\r\n08:01\r\n"));
}

void TestRecordQuery::refusesWithoutFields() {
    TAVREL_OPEN_EMPTY(m_databases, SqlDialect::Sqlite, connection);
    QVERIFY(test::PrepareRecordWorld(*connection));
    records::ExportSettings settings;
    // A mask of 0 selects no field, so the export is refused before any file is created.
    settings.fieldMask = 0;
    const QString file = m_databases.folder().filePath(QStringLiteral("nothing.txt"));
    const records::ExportResult result =
        records::ExportRecords(*connection, {kFrom, kTo}, settings, file);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, records::NoFieldsMessage());
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestRecordQuery)
#include "test_record_query.moc"
