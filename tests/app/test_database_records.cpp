// Storing attendance records without duplicates and without losing a failure, the status
// rows, and the typed shared queries, on SQLite and on a real PostgreSQL server.
#include "PostgresCluster.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>

using namespace tavrel;
using app::InsertOutcome;
using app::SqlDialect;

Q_DECLARE_METATYPE(tavrel::app::InsertOutcome)

namespace {

constexpr int kBlockSize = 25;

app::AttendanceRow Record(const QString& userid, const QDateTime& time) {
    return {userid, time, QStringLiteral("I"), QStringLiteral("1"), 0, 1};
}

int Count(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool Execute(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    const bool ok = query.exec(statement);
    if (!ok)
        qWarning() << statement << query.lastError().text();
    return ok;
}

} // namespace

class TestDatabaseRecords : public QObject {
    Q_OBJECT

private slots:
    void classifiesInsertErrors_data();
    void classifiesInsertErrors();
    void storesEachRecordOnce_data();
    void storesEachRecordOnce();
    void duplicatesInsideOneBlockKeepTheRest_data();
    void duplicatesInsideOneBlockKeepTheRest();
    void rowsTogetherTellStoredFromDuplicates_data();
    void rowsTogetherTellStoredFromDuplicates();
    void rowsTogetherRefusedLeaveNothing_data();
    void rowsTogetherRefusedLeaveNothing();
    void refusalsOtherThanDuplicatesFail_data();
    void refusalsOtherThanDuplicatesFail();
    void statusRowsGetDefaultsOnly_data();
    void statusRowsGetDefaultsOnly();
    void statusRowsNeedTheirTable_data();
    void statusTextsNamedOnce_data();
    void statusTextsNamedOnce();
    void statusRowsNeedTheirTable();
    void readsTerminalsAndPairings_data();
    void readsTerminalsAndPairings();

private:
    void addDialects();
    test::TestDatabases m_databases;
};

void TestDatabaseRecords::addDialects() {
    TAVREL_DIALECT_COLUMN();
    QTest::newRow("sqlite") << SqlDialect::Sqlite;
    QTest::newRow("postgresql") << SqlDialect::PostgreSql;
}

void TestDatabaseRecords::classifiesInsertErrors_data() {
    TAVREL_DIALECT_COLUMN();
    QTest::addColumn<QString>("code");
    QTest::addColumn<InsertOutcome>("outcome");
    QTest::newRow("sqlite unique") << SqlDialect::Sqlite << "2067" << InsertOutcome::Duplicate;
    QTest::newRow("sqlite primary key") << SqlDialect::Sqlite << "1555" << InsertOutcome::Duplicate;
    QTest::newRow("sqlite bare constraint") << SqlDialect::Sqlite << "19" << InsertOutcome::Failed;
    QTest::newRow("sqlite not null") << SqlDialect::Sqlite << "1299" << InsertOutcome::Failed;
    QTest::newRow("sqlite trigger") << SqlDialect::Sqlite << "1811" << InsertOutcome::Failed;
    QTest::newRow("sqlite read-only") << SqlDialect::Sqlite << "8" << InsertOutcome::Failed;
    QTest::newRow("sqlite disk full") << SqlDialect::Sqlite << "13" << InsertOutcome::Failed;
    QTest::newRow("sqlite no code") << SqlDialect::Sqlite << "" << InsertOutcome::Failed;
    QTest::newRow("postgresql unique")
        << SqlDialect::PostgreSql << "23505" << InsertOutcome::Duplicate;
    QTest::newRow("postgresql not null")
        << SqlDialect::PostgreSql << "23502" << InsertOutcome::Failed;
    QTest::newRow("postgresql disk full")
        << SqlDialect::PostgreSql << "53100" << InsertOutcome::Failed;
    QTest::newRow("postgresql sqlite code")
        << SqlDialect::PostgreSql << "2067" << InsertOutcome::Failed;
    QTest::newRow("odbc integrity") << SqlDialect::Odbc << "23000" << InsertOutcome::Failed;
}

void TestDatabaseRecords::classifiesInsertErrors() {
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, code);
    QFETCH(InsertOutcome, outcome);
    const QSqlError error(QStringLiteral("driver"), QStringLiteral("database"),
                          QSqlError::StatementError, code);
    QCOMPARE(app::ClassifyInsertError(error, dialect), outcome);
    QCOMPARE(app::ClassifyInsertError(QSqlError(), dialect), InsertOutcome::Inserted);
}

void TestDatabaseRecords::storesEachRecordOnce_data() {
    addDialects();
}

void TestDatabaseRecords::storesEachRecordOnce() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    app::CheckinoutWriter writer(*connection);
    const QDateTime time(QDate(2024, 3, 1), QTime(8, 0, 5));
    QCOMPARE(writer.insert(Record("7", time)), InsertOutcome::Inserted);
    QCOMPARE(writer.insert(Record("7", time)), InsertOutcome::Duplicate);
    QCOMPARE(writer.insert(Record("7", time.addSecs(1))), InsertOutcome::Inserted);
    QCOMPARE(writer.insert(Record("8", time)), InsertOutcome::Inserted);
    // The same moment given with milliseconds is the same record.
    QCOMPARE(writer.insert(Record("8", time.addMSecs(400))), InsertOutcome::Duplicate);
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Checkinout")), 3);

    QSqlQuery query(connection->database());
    QVERIFY(query.exec(QStringLiteral("Select Userid, CheckTime, CheckType, Sensorid, WorkType, "
                                      "AttFlag from Checkinout order by Logid")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("7"));
    QCOMPARE(query.value(1).toDateTime(), time);
    QCOMPARE(query.value(2).toString(), QStringLiteral("I"));
    QCOMPARE(query.value(3).toString(), QStringLiteral("1"));
    QCOMPARE(query.value(4).toInt(), 0);
    QCOMPARE(query.value(5).toInt(), 1);
}

void TestDatabaseRecords::duplicatesInsideOneBlockKeepTheRest_data() {
    addDialects();
}

// A downloaded block is stored in one transaction; records already stored inside it must
// neither abort the block nor hide the others.
void TestDatabaseRecords::duplicatesInsideOneBlockKeepTheRest() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    app::CheckinoutWriter writer(*connection);
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (int i = 0; i < kBlockSize; i += 5)
        QCOMPARE(writer.insert(Record(QString::number(i), start)), InsertOutcome::Inserted);

    int inserted = 0;
    int duplicates = 0;
    {
        app::DatabaseTransaction transaction(connection->database());
        QVERIFY(transaction.active());
        for (int i = 0; i < kBlockSize; ++i) {
            const InsertOutcome outcome = writer.insert(Record(QString::number(i), start));
            QVERIFY2(outcome != InsertOutcome::Failed, qPrintable(writer.lastError().text()));
            (outcome == InsertOutcome::Inserted ? inserted : duplicates)++;
        }
        QVERIFY(transaction.commit());
    }
    QCOMPARE(inserted, kBlockSize - kBlockSize / 5);
    QCOMPARE(duplicates, kBlockSize / 5);
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Checkinout")),
             kBlockSize);
}

void TestDatabaseRecords::rowsTogetherTellStoredFromDuplicates_data() {
    addDialects();
}

// Several rows with one statement: each row's outcome must still be its own, for rows stored
// before, for equal rows in the same call (the first is stored) and across statements.
void TestDatabaseRecords::rowsTogetherTellStoredFromDuplicates() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    app::CheckinoutWriter writer(*connection);
    QVERIFY(writer.insertsRows());
    const QDateTime start(QDate(2024, 3, 1), QTime(23, 59, 58));
    QCOMPARE(writer.insert(Record("5", start)), InsertOutcome::Inserted);

    std::vector<app::AttendanceRow> rows;
    std::vector<InsertOutcome> expected;
    for (int i = 0; i < 120; ++i) {
        rows.push_back(Record(QString::number(i % 40), start.addSecs(i / 40)));
        // Rows 0-39 come again as 40-79 with a second more, and 80-119 two seconds later.
        expected.push_back(InsertOutcome::Inserted);
    }
    expected[5] = InsertOutcome::Duplicate; // stored before
    rows[7] = rows[3];                      // the same record twice in one statement
    expected[7] = InsertOutcome::Duplicate;
    rows[110] = rows[45]; // ... and in different statements
    expected[110] = InsertOutcome::Duplicate;
    rows[111].checkTime = rows[111].checkTime.addMSecs(700); // milliseconds are not stored
    rows[112] = rows[111];
    expected[112] = InsertOutcome::Duplicate;

    const auto outcomes = writer.insertRows(rows);
    QVERIFY2(outcomes, qPrintable(writer.lastError().text()));
    QCOMPARE(*outcomes, expected);
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Checkinout")),
             1 + int(std::count(expected.begin(), expected.end(), InsertOutcome::Inserted)));
    QCOMPARE(Count(connection->database(),
                   QStringLiteral("Select count(*) from Checkinout where Userid = '31' and "
                                  "CheckTime = '2024-03-02 00:00:00' and CheckType = 'I' and "
                                  "Sensorid = '1' and WorkType = 0 and AttFlag = 1")),
             1);
}

void TestDatabaseRecords::rowsTogetherRefusedLeaveNothing_data() {
    addDialects();
}

// A row refused for another reason than being stored already: the call says so and stores
// nothing, so that the rows can go one by one to name the refused one.
void TestDatabaseRecords::rowsTogetherRefusedLeaveNothing() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    app::CheckinoutWriter writer(*connection);
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    std::vector<app::AttendanceRow> rows;
    for (int i = 0; i < kBlockSize; ++i)
        rows.push_back(Record(QString::number(i), start));
    rows[12].userid = QString(); // no person number
    QVERIFY(!writer.insertRows(rows));
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Checkinout")), 0);
    QCOMPARE(writer.insert(rows[12]), InsertOutcome::Failed);
    QCOMPARE(writer.insert(rows[13]), InsertOutcome::Inserted);
}

void TestDatabaseRecords::refusalsOtherThanDuplicatesFail_data() {
    TAVREL_DIALECT_COLUMN();
    QTest::addColumn<QString>("fault");
    for (SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
        const QString name = test::DialectName(dialect);
        for (const char* fault :
             {"read-only", "table missing", "trigger", "no person number", "invalid time"})
            QTest::addRow("%s %s", qPrintable(name), fault) << dialect << QString(fault);
    }
    QTest::newRow("postgresql connection lost")
        << SqlDialect::PostgreSql << QStringLiteral("connection lost");
}

void TestDatabaseRecords::refusalsOtherThanDuplicatesFail() {
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, fault);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    const bool sqlite = dialect == SqlDialect::Sqlite;
    app::AttendanceRow row = Record("7", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));

    if (fault == QLatin1String("read-only")) {
        QVERIFY(Execute(db, sqlite ? "PRAGMA query_only=ON"
                                   : "SET default_transaction_read_only = on"));
    } else if (fault == QLatin1String("table missing")) {
        QVERIFY(Execute(db, "DROP VIEW V_Record"));
        QVERIFY(Execute(db, "DROP TABLE Checkinout"));
    } else if (fault == QLatin1String("trigger")) {
        if (sqlite) {
            QVERIFY(Execute(db, "CREATE TRIGGER refuse BEFORE INSERT ON Checkinout "
                                "BEGIN SELECT RAISE(ABORT, 'disk quota'); END"));
        } else {
            QVERIFY(Execute(db, "CREATE FUNCTION refuse() RETURNS trigger AS "
                                "$$ BEGIN RAISE EXCEPTION 'disk quota'; END $$ LANGUAGE plpgsql"));
            QVERIFY(Execute(db, "CREATE TRIGGER refuse BEFORE INSERT ON Checkinout "
                                "FOR EACH ROW EXECUTE FUNCTION refuse()"));
        }
    } else if (fault == QLatin1String("no person number")) {
        row.userid = QString();
    } else if (fault == QLatin1String("invalid time")) {
        row.checkTime = QDateTime();
    }
    app::CheckinoutWriter writer(*connection);
    if (fault == QLatin1String("connection lost")) {
        QString error;
        auto killer = m_databases.openEmpty(dialect, &error);
        QVERIFY2(killer, qPrintable(error));
        QSqlQuery query(killer->database());
        QVERIFY(query.exec(
            QStringLiteral(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                .arg(db.databaseName())));
    }
    QCOMPARE(writer.insert(row), InsertOutcome::Failed);
    QVERIFY(writer.lastError().isValid());
}

void TestDatabaseRecords::statusRowsGetDefaultsOnly_data() {
    addDialects();
}

void TestDatabaseRecords::statusRowsGetDefaultsOnly() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    QVERIFY(
        Execute(connection->database(),
                "INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (1, 'X', 'out')"));
    const app::StatusRowsResult result = app::EnsureStatusRows(*connection);
    QVERIFY2(result.table, qPrintable(result.error));
    const app::StatusTable& table = *result.table;
    QCOMPARE(table.entry(0)->statusChar, QStringLiteral("I"));
    QCOMPARE(table.entry(0)->statusText, QStringLiteral("签到"));
    QCOMPARE(table.entry(1)->number, QStringLiteral("1"));
    QCOMPARE(table.entry(1)->statusChar, QStringLiteral("X"));
    QCOMPARE(table.entry(1)->statusText, QStringLiteral("out"));
    const QStringList named{"签到", "签退", "外出", "外出返回", "加班签到", "加班签退"};
    for (int status = 2; status < app::StatusTable::kStatusCount; ++status) {
        QCOMPARE(table.entry(status)->number, QString::number(status));
        QCOMPARE(table.entry(status)->statusChar, QString::number(status));
        // The statuses past the terminals' usual six mean nothing until somebody names them.
        QCOMPARE(table.entry(status)->statusText, named.value(status, QString::number(status)));
    }
    QVERIFY(!table.entry(16));
    QVERIFY(!table.entry(-1));
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Status")), 16);
    // Running again changes nothing.
    QVERIFY(app::EnsureStatusRows(*connection).table);
    QCOMPARE(Count(connection->database(), QStringLiteral("Select count(*) from Status")), 16);
}

void TestDatabaseRecords::statusRowsNeedTheirTable_data() {
    addDialects();
}

void TestDatabaseRecords::statusRowsNeedTheirTable() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    const app::StatusRowsResult result = app::EnsureStatusRows(*connection);
    QVERIFY(!result.table);
    QVERIFY(!result.error.isEmpty());
}

void TestDatabaseRecords::statusTextsNamedOnce_data() {
    TAVREL_DIALECT_COLUMN();
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("named"); // statuses 0 to 5
    const QStringList chinese{"签到", "签退", "外出", "外出返回", "加班签到", "加班签退"};
    const QStringList english{"Check in", "Check out",   "Break out",
                              "Break in", "Overtime in", "Overtime out"};
    QTest::newRow("sqlite, Chinese") << SqlDialect::Sqlite << QString() << chinese;
    QTest::newRow("sqlite, English") << SqlDialect::Sqlite << "English.ini" << english;
    QTest::newRow("postgresql, Chinese") << SqlDialect::PostgreSql << QString() << chinese;
    QTest::newRow("postgresql, English") << SqlDialect::PostgreSql << "English.ini" << english;
}

// A database of an earlier version holds each status's number as its text: those rows take
// the default texts once, the rows somebody named keep their names, and a number stored later
// (a status list read from a terminal that leaves it unnamed) stays.
void TestDatabaseRecords::statusTextsNamedOnce() {
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, language);
    QFETCH(QStringList, named);
    if (!language.isEmpty()) {
        const app::LanguageLoad load =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/") + language);
        QVERIFY2(load.texts, qPrintable(load.error));
        app::SetActiveLanguage(load.texts);
    }
    const auto restore =
        qScopeGuard([] { app::SetActiveLanguage(std::make_shared<const app::LanguageTexts>()); });
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    // A database as an earlier version left it: upgraded, but never marked as named.
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    QVERIFY(Execute(db, QStringLiteral("DROP TABLE IF EXISTS StatusTextsNamed")));
    for (int status = 0; status < app::StatusTable::kStatusCount; ++status) {
        const QString text = status == 1   ? QStringLiteral("out")
                             : status == 3 ? QStringLiteral("3 ")
                                           : QString::number(status);
        QVERIFY(Execute(db, QStringLiteral("INSERT INTO Status (Statusid, StatusChar, StatusText) "
                                           "VALUES (%1, 'c', '%2')")
                                .arg(status)
                                .arg(text)));
    }
    app::PrepareSchema(*connection);
    const app::StatusRowsResult result = app::EnsureStatusRows(*connection);
    QVERIFY2(result.table, qPrintable(result.error));
    QStringList texts;
    for (int status = 0; status < app::StatusTable::kStatusCount; ++status)
        texts << result.table->entry(status)->statusText;
    QStringList expected = named;
    expected[1] = QStringLiteral("out");
    expected[3] = QStringLiteral("3 ");
    for (int status = 6; status < app::StatusTable::kStatusCount; ++status)
        expected << QString::number(status);
    QCOMPARE(texts, expected);

    QVERIFY(Execute(db, QStringLiteral("UPDATE Status SET StatusText='2' WHERE Statusid=2")));
    app::PrepareSchema(*connection);
    QCOMPARE(app::EnsureStatusRows(*connection).table->entry(2)->statusText, QStringLiteral("2"));
}

void TestDatabaseRecords::readsTerminalsAndPairings_data() {
    addDialects();
}

void TestDatabaseRecords::readsTerminalsAndPairings() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(!app::ReadPairings(*connection));
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    QVERIFY(Execute(db, "INSERT INTO FingerClient (Clientid, ClientName, ClientNumber, "
                        "RecStatus) VALUES ('900', 'Gate', '1', 2)"));
    QVERIFY(Execute(db, "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('8', "
                        "'2', 0)"));
    QVERIFY(Execute(db, "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', "
                        "'2', 1)"));
    QVERIFY(Execute(db, "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', "
                        "'1', 3)"));
    const auto terminals = app::ReadTerminalRecordStatus(*connection);
    QVERIFY(terminals);
    QCOMPARE(terminals->size(), std::size_t(1));
    QCOMPARE(terminals->front().clientid, QStringLiteral("900"));
    QCOMPARE(terminals->front().clientName, QStringLiteral("Gate"));
    QCOMPARE(terminals->front().recStatus, 2);
    QCOMPARE(terminals->front().clientNumber, QStringLiteral("1"));
    const auto pairings = app::ReadPairings(*connection);
    QVERIFY(pairings);
    QStringList seen;
    for (const app::Pairing& pairing : *pairings)
        seen << pairing.userid + u'@' + pairing.clientNumber + u'=' +
                    QString::number(pairing.powerFlag);
    QCOMPARE(seen, (QStringList{"7@1=3", "7@2=1", "8@2=0"}));
}

QTEST_GUILESS_MAIN(TestDatabaseRecords)
#include "test_database_records.moc"
