// Creation of an empty database, the one-time upgrade of an old one, the views and the
// unique indexes, on SQLite and on a real PostgreSQL server.
#include "PostgresCluster.h"
#include "app/DatabaseQueries.h"
#include "app/InsertOutcome.h"
#include "app/SchemaUpgrade.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

// Every table and view the program reads, with the columns it reads there.
const QList<std::pair<QString, QStringList>> kExpectedColumns = {
    {QStringLiteral("Userinfo"),
     {"Userid",   "Name",       "Sex",       "Pwd",      "Deptid",      "Nation",
      "Brithday", "EmployDate", "Telephone", "Duty",     "NativePlace", "IDCard",
      "Address",  "Mobile",     "Educated",  "Polity",   "Specialty",   "Remark",
      "MgFlag",   "Cardnum",    "Picture",   "UserFlag", "Groupid"}},
    {QStringLiteral("Dept"), {"Deptid", "DeptName", "SupDeptid"}},
    {QStringLiteral("FingerClient"),
     {"Clientid", "ClientName", "ClientNumber", "Linkmode", "IPaddress", "Baudrate", "RecStatus",
      "FloorID", "MachineType"}},
    {QStringLiteral("Checkinout"),
     {"Logid", "Userid", "CheckTime", "CheckType", "Sensorid", "WorkType", "AttFlag", "Checked"}},
    {QStringLiteral("BasePara"), {"Company", "IsAutoDownRec", "DownRecTime"}},
    {QStringLiteral("CheckLog"), {"Userid"}},
    {QStringLiteral("Usershift"), {"Userid"}},
    {QStringLiteral("UserTempshift"), {"Userid"}},
    {QStringLiteral("UserLeave"), {"Userid"}},
    {QStringLiteral("T_Checkinout"),
     {"Logid", "Userid", "CheckTime", "CheckType", "Sensorid", "Checked", "WorkType", "AttFlag"}},
    {QStringLiteral("T_UpdateClient"), {"Clientid"}},
    {QStringLiteral("Status"), {"Statusid", "StatusChar", "StatusText"}},
    {QStringLiteral("UserPower"), {"Logid", "Userid", "ClientNumber", "PowerFlag"}},
    {QStringLiteral("V_UserClient"),
     {"Logid", "Userid", "ClientNumber", "PowerFlag", "Name", "Pwd", "Cardnum", "Groupid",
      "UserFlag", "MgFlag"}},
    {QStringLiteral("V_Record"),
     {"Logid", "Userid", "CheckTime", "CheckType", "Sensorid", "WorkType", "AttFlag", "Name",
      "Deptid", "Duty", "DeptName", "Clientid", "ClientName", "StatusText"}},
    {QStringLiteral("TimecardShift"),
     {"ShiftId", "ShiftName", "StartTime", "EndTime", "LateGrace", "EarlyGrace", "WorkDays"}},
    {QStringLiteral("TimecardAssignment"), {"Deptid", "Userid", "ShiftId"}},
    {QStringLiteral("TimecardHoliday"), {"HolidayDate", "HolidayName"}},
};

// The tables of a database made before the upgrade existed: none of the upgrade's columns.
const QStringList kOldTables = {
    QStringLiteral("CREATE TABLE Userinfo (Userid varchar(20) PRIMARY KEY, Name varchar(50), "
                   "Pwd varchar(50), Deptid integer, Duty varchar(50), IDCard varchar(50), "
                   "Cardnum varchar(20), MgFlag smallint, UserFlag integer, Groupid integer)"),
    QStringLiteral("CREATE TABLE Dept (Deptid integer PRIMARY KEY, DeptName varchar(50), "
                   "SupDeptid integer)"),
    QStringLiteral("CREATE TABLE FingerClient (Clientid varchar(20), ClientName varchar(50), "
                   "Linkmode integer, IPaddress varchar(50), Baudrate varchar(10), "
                   "FloorID integer)"),
    QStringLiteral("CREATE TABLE Checkinout (Userid varchar(20), CheckTime timestamp, "
                   "CheckType varchar(2), Sensorid varchar(10), WorkType integer, "
                   "AttFlag integer, Checked boolean)"),
    QStringLiteral("CREATE TABLE BasePara (Company varchar(100))"),
};

// Runs one statement on a query of its own. On failure it writes the statement, a colon and the
// driver's error text into *error and returns false, so the QVERIFY2 callers print the statement
// that failed. On success *error is left untouched. error is dereferenced only when exec fails.
bool Execute(const QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = statement + QStringLiteral(": ") + query.lastError().text();
    return false;
}

// The columns of each index of the table, lower case, comma-separated in the index's order.
QStringList IndexedColumns(const QSqlDatabase& db, SqlDialect dialect, const QString& table) {
    const QString sql =
        dialect == SqlDialect::Sqlite
            ? QStringLiteral("SELECT (SELECT group_concat(name) FROM (SELECT name FROM "
                             "pragma_index_info(il.name) ORDER BY seqno)) FROM "
                             "pragma_index_list('%1') il")
            : QStringLiteral("SELECT (SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM "
                             "unnest(i.indkey::int2[]) WITH ORDINALITY k(attnum, n) JOIN "
                             "pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum) "
                             "FROM pg_index i WHERE i.indrelid = '%1'::regclass");
    QSqlQuery query(db);
    QStringList indexes;
    // A failed catalogue query returns a single entry beginning with "error: " instead of an empty
    // list. The callers' contains and count checks then fail, and the list they print shows the
    // driver's message.
    if (!query.exec(sql.arg(table)))
        return {QStringLiteral("error: ") + query.lastError().text()};
    // Indexes behind a primary key or unique constraint are listed as well. Lower-casing lets one
    // expected string match on both backends: an index on (Userid, ClientNumber) reads
    // "userid,clientnumber" whichever way the catalogue spells the names.
    while (query.next())
        indexes << query.value(0).toString().toLower();
    return indexes;
}

// Returns the first column of every result row as text, in the order the query gives them. A
// failed query returns a single "error: …" entry, so a QCOMPARE against the expected values fails
// and shows the message.
QStringList Column(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    QStringList values;
    if (!query.exec(statement))
        return {QStringLiteral("error: ") + query.lastError().text()};
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace

// Each data-driven slot runs once per backend. Every test opens its own empty database through
// TAVREL_OPEN_EMPTY, then builds old-style tables by hand or calls the schema functions directly
// and checks the catalogue and the rows that result. The slots never share a database.
class TestDatabaseSchema : public QObject {
    Q_OBJECT

private slots:
    void emptyDatabaseGetsEveryObject_data();
    void emptyDatabaseGetsEveryObject();
    void upgradeRunsOnce_data();
    void upgradeRunsOnce();
    void oldDatabaseIsUpgraded_data();
    void oldDatabaseIsUpgraded();
    void upgradedMarkerStopsUpgrade_data();
    void upgradedMarkerStopsUpgrade();
    void checkinoutKeepsItsOwnColumnsIndexesAndTriggers();
    void oldRecordsAreNormalised_data();
    void oldRecordsAreNormalised();
    void failedStepLeavesTheTableAndIsRetried();
    void recordViewListsOnlyCompleteRecords_data();
    void recordViewListsOnlyCompleteRecords();
    void uniqueIndexesRefuseDuplicates_data();
    void uniqueIndexesRefuseDuplicates();
    void lookupIndexesAreMadeAtStart_data();
    void lookupIndexesAreMadeAtStart();

private:
    void addDialects();
    // Passed to TAVREL_OPEN_EMPTY with the row's dialect to obtain the connection each test uses.
    test::TestDatabases m_databases;
};

// Gives a data function the dialect column that QFETCH(SqlDialect, dialect) reads, plus one row
// per backend, so each test that calls this runs twice.
void TestDatabaseSchema::addDialects() {
    TAVREL_DIALECT_COLUMN();
    QTest::newRow("sqlite") << SqlDialect::Sqlite;
    QTest::newRow("postgresql") << SqlDialect::PostgreSql;
}

void TestDatabaseSchema::emptyDatabaseGetsEveryObject_data() {
    addDialects();
}

// Checks that creating the base tables and then upgrading leaves every table and view the program
// reads, with all the columns it reads there.
void TestDatabaseSchema::emptyDatabaseGetsEveryObject() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    // SQLite also keeps the terminal lease in a table; PostgreSQL in advisory locks. Both get
    // the time card's three tables.
    QCOMPARE(app::CreateMissingBaseTables(*connection).size(),
             dialect == SqlDialect::Sqlite ? 15 : 14);
    // ran is true even though the base tables were just made, so freshly created tables do not by
    // themselves count as an upgraded database.
    const app::UpgradeResult upgrade = app::UpgradeDatabase(*connection);
    QVERIFY(upgrade.ran);
    // The column additions find the columns of the fresh tables there and are skipped.
    QVERIFY2(upgrade.failedSteps.isEmpty(), qPrintable(upgrade.failures.join(u'\n')));
    const QSqlDatabase db = connection->database();
    for (const auto& [table, columns] : kExpectedColumns) {
        // A missing table or view gives an empty record, so the first check names a missing object
        // and the inner loop names a missing column.
        const QSqlRecord record = app::TableColumns(*connection, table);
        QVERIFY2(!record.isEmpty(), qPrintable(table));
        for (const QString& column : columns)
            QVERIFY2(record.contains(column), qPrintable(table + u'.' + column));
    }
    // A second call creates nothing, because every table it makes is now found.
    QVERIFY(app::CreateMissingBaseTables(*connection).isEmpty());
}

void TestDatabaseSchema::upgradeRunsOnce_data() {
    addDialects();
}

// After one PrepareSchema on an empty database, a later UpgradeDatabase must skip the whole
// upgrade and report no failures, the way a second start of the program would.
void TestDatabaseSchema::upgradeRunsOnce() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    QVERIFY(app::PrepareSchema(*connection).ran);
    const app::UpgradeResult again = app::UpgradeDatabase(*connection);
    QVERIFY(!again.ran);
    QVERIFY(again.failedSteps.isEmpty());
}

void TestDatabaseSchema::oldDatabaseIsUpgraded_data() {
    addDialects();
}

// An old database, with rows, where one added column is already there with its own values.
void TestDatabaseSchema::oldDatabaseIsUpgraded() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    const QSqlDatabase db = connection->database();
    QString error;
    for (const QString& statement : kOldTables)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    // RecStatus is added by hand with default 2, so the FingerClient row below stores 2. The
    // upgrade's own addition of that column must find it and keep the value. The three Checkinout
    // rows have no Logid and are stored in the order 7, 5, 6.
    const QStringList rows = {
        QStringLiteral("ALTER TABLE FingerClient ADD COLUMN RecStatus integer DEFAULT 2"),
        QStringLiteral("INSERT INTO FingerClient (Clientid, ClientName) VALUES ('900', 'Gate')"),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, WorkType, "
                       "AttFlag, Checked) VALUES ('7', '2012-05-01 08:00:00', 'I', '1', 0, 1, "
                       "false)"),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, WorkType, "
                       "AttFlag, Checked) VALUES ('5', '2012-05-01 09:00:00', 'O', '1', 0, 1, "
                       "false)"),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, WorkType, "
                       "AttFlag, Checked) VALUES ('6', '2012-05-02 08:00:00', 'I', '1', 0, 1, "
                       "false)"),
    };
    for (const QString& statement : rows)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));

    // A database with old tables and no upgrade marker runs the upgrade, and every step, column
    // additions and Logid numbering included, must succeed.
    const app::UpgradeResult upgrade = app::UpgradeDatabase(*connection);
    QVERIFY(upgrade.ran);
    QVERIFY2(upgrade.failedSteps.isEmpty(), qPrintable(upgrade.failures.join(u'\n')));
    QVERIFY(app::TableColumns(*connection, QStringLiteral("Userinfo"))
                .contains(QStringLiteral("Picture")));
    QVERIFY(app::TableColumns(*connection, QStringLiteral("FingerClient"))
                .contains(QStringLiteral("ClientNumber")));
    QVERIFY(app::TableColumns(*connection, QStringLiteral("FingerClient"))
                .contains(QStringLiteral("MachineType")));
    QVERIFY(app::TableColumns(*connection, QStringLiteral("BasePara"))
                .contains(QStringLiteral("IsAutoDownRec")));
    QVERIFY(app::TableColumns(*connection, QStringLiteral("BasePara"))
                .contains(QStringLiteral("DownRecTime")));
    // Exactly one row reading 2: the column that was already there kept its stored value instead
    // of being reset.
    QCOMPARE(Column(db, QStringLiteral("Select RecStatus from FingerClient")),
             QStringList{QStringLiteral("2")});
    // Stored records are numbered in the order they were stored.
    QCOMPARE(Column(db, QStringLiteral("Select Userid from Checkinout order by Logid")),
             (QStringList{"7", "5", "6"}));
    // Three rows with three distinct numbers, so no two old records share a Logid.
    QCOMPARE(Column(db, QStringLiteral("Select count(distinct Logid) from Checkinout")),
             QStringList{QStringLiteral("3")});
    // New records keep being numbered after the old ones, and duplicates are refused.
    QString insert = QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('8', "
                                    "'2012-05-03 08:00:00')");
    QVERIFY2(Execute(db, insert, &error), qPrintable(error));
    // The subquery takes the highest Logid among the old rows, whose Userid is never 8. The only
    // row numbered above it must be the new one, so numbering carries on past the old records
    // rather than restarting.
    QCOMPARE(Column(db, QStringLiteral("Select Userid from Checkinout where Logid > "
                                       "(Select max(Logid) from Checkinout where Userid <> '8')")),
             QStringList{QStringLiteral("8")});
    // The same Userid and CheckTime a second time is refused, so Checkinout now has a uniqueness
    // rule on that pair.
    QVERIFY(!Execute(db, insert, &error));
    // The upgrade also made these tables and views. TableColumns returns columns for a view as
    // well, and an empty record would mean the object is missing.
    for (const char* table : {"Status", "UserPower", "T_Checkinout", "V_Record", "V_UserClient"})
        QVERIFY2(!app::TableColumns(*connection, QString::fromLatin1(table)).isEmpty(), table);
}

void TestDatabaseSchema::upgradedMarkerStopsUpgrade_data() {
    addDialects();
}

void TestDatabaseSchema::upgradedMarkerStopsUpgrade() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    const QSqlDatabase db = connection->database();
    QString error;
    for (const QString& statement : kOldTables)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    // T_UpdateClient is the only extra table beside the old ones.
    QVERIFY2(
        Execute(db, QStringLiteral("CREATE TABLE T_UpdateClient (Clientid varchar(10))"), &error),
        qPrintable(error));
    // Its presence alone makes UpgradeDatabase report that nothing ran, even though every other
    // upgraded object is still missing.
    QVERIFY(!app::UpgradeDatabase(*connection).ran);
    // Proof the upgrade really did nothing: no Status table was made and Userinfo gained no
    // Picture column.
    QVERIFY(app::TableColumns(*connection, QStringLiteral("Status")).isEmpty());
    QVERIFY(!app::TableColumns(*connection, QStringLiteral("Userinfo"))
                 .contains(QStringLiteral("Picture")));
}

// SQLite cannot add an auto-numbered column, so `Checkinout` is rebuilt for `Logid`. A table
// that has grown columns, indexes and triggers of its own keeps every one of them.
void TestDatabaseSchema::checkinoutKeepsItsOwnColumnsIndexesAndTriggers() {
    // SQLite only: the rebuild of Checkinout is checked here, not the PostgreSQL column addition.
    TAVREL_OPEN_EMPTY(m_databases, SqlDialect::Sqlite, connection);
    const QSqlDatabase db = connection->database();
    // The old table adds two columns of its own, Memo with a default and Approved as NOT NULL with
    // a default, plus an index of its own and an insert trigger that copies each Userid into
    // Audit. It holds one row, so Audit starts with 7.
    const QStringList old = {
        QStringLiteral("CREATE TABLE Checkinout (Userid varchar(20) NOT NULL, CheckTime datetime, "
                       "CheckType varchar(2), Sensorid varchar(10), WorkType integer, "
                       "AttFlag integer, Checked boolean, Memo varchar(50) DEFAULT 'none', "
                       "Approved integer NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX Checkinout_Sensor ON Checkinout (Sensorid)"),
        QStringLiteral("CREATE TABLE Audit (Userid varchar(20))"),
        QStringLiteral("CREATE TRIGGER Checkinout_Audit AFTER INSERT ON Checkinout "
                       "BEGIN INSERT INTO Audit (Userid) VALUES (new.Userid); END"),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, WorkType, "
                       "AttFlag, Checked, Memo, Approved) VALUES ('7', '2012-05-01 08:00:00', "
                       "'I', '1', 3, 1, 0, 'late bus', 1)"),
    };
    QString error;
    for (const QString& statement : old)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));

    // PrepareSchema runs the upgrade, because the database has no marker.
    const app::UpgradeResult upgrade = app::PrepareSchema(*connection);
    QVERIFY2(upgrade.failedSteps.isEmpty(), qPrintable(upgrade.failures.join(u'\n')));
    // The one copied row gets Logid 1, and its own Memo, Approved and WorkType values survive the
    // rebuild: "1 late bus 1 3".
    QCOMPARE(Column(db, QStringLiteral("Select Logid || ' ' || Memo || ' ' || Approved || ' ' || "
                                       "WorkType from Checkinout")),
             QStringList{QStringLiteral("1 late bus 1 3")});
    // The table's own index and trigger are back, next to the two indexes the upgrade adds,
    // Checkinout_CheckTime and Checkinout_UseridCheckTime, and nothing else is tied to the table.
    QCOMPARE(Column(db, QStringLiteral("Select name from sqlite_master where type in ('index', "
                                       "'trigger') and tbl_name = 'Checkinout' order by name")),
             (QStringList{"Checkinout_Audit", "Checkinout_CheckTime", "Checkinout_Sensor",
                          "Checkinout_UseridCheckTime"}));
    // The trigger still fires and the column default still applies.
    QVERIFY2(Execute(db,
                     QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('8', "
                                    "'2012-05-02 08:00:00')"),
                     &error),
             qPrintable(error));
    // Audit holds 7 once and then 8. The trigger fired for the new insert, and copying the old row
    // into the rebuilt table did not fire it a second time.
    QCOMPARE(Column(db, QStringLiteral("Select Userid from Audit order by rowid")),
             (QStringList{"7", "8"}));
    // The new row gave no Memo, so 'none' shows the column default was carried into the rebuilt
    // table.
    QCOMPARE(Column(db, QStringLiteral("Select Memo from Checkinout where Userid = '8'")),
             QStringList{"none"});
    // V_Record can still be queried over the rebuilt table. It is empty because no person,
    // department or terminal rows exist.
    QCOMPARE(Column(db, QStringLiteral("Select count(*) from V_Record")), QStringList{"0"});
}

// Rows an older program stored loosely: empty numbers, times with fractions of a second, and
// the same person at the same second twice. The upgrade stores them the way the program
// stores records now and drops the duplicates, counting them.
void TestDatabaseSchema::oldRecordsAreNormalised_data() {
    // Besides the dialect, each row gives the SQL literal put into WorkType of the first old
    // record.
    TAVREL_DIALECT_COLUMN();
    QTest::addColumn<QString>("empty"); // how the database holds an empty number
    // Inserted into the SQL as it stands, so the quotes are part of the value.
    QTest::newRow("sqlite") << SqlDialect::Sqlite << "''";
    QTest::newRow("postgresql") << SqlDialect::PostgreSql << "NULL";
}

// The five old rows trace as follows. The three rows for 7 become 08:00:00 once fractions are cut
// and empty WorkType becomes 0, so two of them go. The 5 at 09:00:00.750 is truncated, not
// rounded, to 09:00:00, and its NULL AttFlag becomes 0. The T in 2012-05-02T09:00:00 becomes a
// space.
void TestDatabaseSchema::oldRecordsAreNormalised() {
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, empty);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    const QSqlDatabase db = connection->database();
    QString error;
    for (const QString& statement : kOldTables)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    const QStringList rows = {
        "('7', '2012-05-01 08:00:00', 'I', '1', " + empty + ", 1, false)",
        "('7', '2012-05-01 08:00:00.400', 'I', '1', 2, 1, false)",
        "('7', '2012-05-01 08:00:00', 'I', '1', 0, 1, false)",
        "('5', '2012-05-01 09:00:00.750', 'O', '1', 0, NULL, false)",
        "('5', '2012-05-02T09:00:00', 'O', '1', 4, 1, false)",
    };
    for (const QString& row : rows) {
        QVERIFY2(Execute(db,
                         QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, "
                                        "Sensorid, WorkType, AttFlag, Checked) VALUES ") +
                             row,
                         &error),
                 qPrintable(error));
    }

    const app::UpgradeResult upgrade = app::UpgradeDatabase(*connection);
    QVERIFY2(upgrade.failedSteps.isEmpty(), qPrintable(upgrade.failures.join(u'\n')));
    // The two extra rows for 7 at 08:00:00 are counted here.
    QCOMPARE(upgrade.droppedDuplicates, 2);
    // Three rows remain, in their stored order by Logid, each in the whole-second form shown in
    // the expected list.
    QCOMPARE(Column(db, QStringLiteral("Select Userid || ' ' || CheckTime || ' ' || WorkType || "
                                       "' ' || AttFlag from Checkinout order by Logid")),
             (QStringList{"7 2012-05-01 08:00:00 0 1", "5 2012-05-01 09:00:00 0 0",
                          "5 2012-05-02 09:00:00 4 1"}));
    // A complete upgrade marks the database, so a second call skips it.
    QVERIFY(!app::UpgradeDatabase(*connection).ran);
    // Querying the view proves it exists after this upgrade. It is empty because the old tables
    // hold no persons.
    QCOMPARE(Column(db, QStringLiteral("Select count(*) from V_Record")), QStringList{"0"});
    // The duplicate test holds from now on.
    QVERIFY(!Execute(db,
                     QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('5', "
                                    "'2012-05-02 09:00:00')"),
                     &error));
}

// A step that cannot be done is reported, leaves the database as it was and does not mark the
// database as upgraded: the next start tries again, and once the cause is gone it completes.
void TestDatabaseSchema::failedStepLeavesTheTableAndIsRetried() {
    TAVREL_OPEN_EMPTY(m_databases, SqlDialect::Sqlite, connection);
    const QSqlDatabase db = connection->database();
    QString error;
    // A key of its own leaves no room for the record number's key.
    const QStringList old = {
        QStringLiteral("CREATE TABLE Checkinout (Userid varchar(20), CheckTime datetime, "
                       "CheckType varchar(2), Sensorid varchar(10), WorkType integer, "
                       "AttFlag integer, Checked boolean, PRIMARY KEY (Userid, CheckTime))"),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('7', "
                       "'2012-05-01 08:00:00.5')"),
    };
    // The composite primary key on (Userid, CheckTime) is what the Logid step cannot get past. The
    // stored time keeps a half second, which the upgrade would otherwise cut.
    for (const QString& statement : old)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    // The table's CREATE statement as text, so any change to the definition, even a reverted
    // rebuild, shows up as a difference below.
    const QString before = Column(db, QStringLiteral("Select sql from sqlite_master where name = "
                                                     "'Checkinout'"))
                               .join(QString());

    // Two starts in a row: the second shows the database was not marked and the same step fails
    // again.
    for (int start = 0; start < 2; ++start) {
        const app::UpgradeResult upgrade = app::PrepareSchema(*connection);
        QVERIFY(upgrade.ran);
        // Exactly one step fails, and its name is the one the result reports for the Logid
        // addition.
        QCOMPARE(upgrade.failedSteps, QStringList{QStringLiteral("add Checkinout.Logid")});
        QCOMPARE(upgrade.failures.size(), 1);
        QVERIFY2(upgrade.failures.front().contains(QStringLiteral("Checkinout")),
                 qPrintable(upgrade.failures.front()));
        // No T_UpdateClient table exists afterwards, so the database is not marked as upgraded.
        QVERIFY(app::TableColumns(*connection, QStringLiteral("T_UpdateClient")).isEmpty());
        // The definition is byte for byte the one captured before.
        QCOMPARE(Column(db, QStringLiteral("Select sql from sqlite_master where name = "
                                           "'Checkinout'"))
                     .join(QString()),
                 before);
        // The row keeps its fraction of a second, so time normalisation is not applied while the
        // Logid step fails.
        QCOMPARE(Column(db, QStringLiteral("Select CheckTime from Checkinout")),
                 QStringList{"2012-05-01 08:00:00.5"});
    }

    // The administrator replaces the key by a unique index; the next start completes.
    const QStringList repair = {
        QStringLiteral("ALTER TABLE Checkinout RENAME TO Checkinout_keyed"),
        QStringLiteral("CREATE TABLE Checkinout (Userid varchar(20), CheckTime datetime, "
                       "CheckType varchar(2), Sensorid varchar(10), WorkType integer, "
                       "AttFlag integer, Checked boolean)"),
        QStringLiteral("INSERT INTO Checkinout SELECT * FROM Checkinout_keyed"),
        QStringLiteral("DROP TABLE Checkinout_keyed"),
    };
    // The table is rebuilt without the composite key by renaming it, creating a plain Checkinout,
    // copying the rows by position and dropping the renamed table.
    for (const QString& statement : repair)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    // The upgrade still runs, because the failures left no marker, and this time every step
    // succeeds.
    const app::UpgradeResult repaired = app::PrepareSchema(*connection);
    QVERIFY(repaired.ran);
    QVERIFY2(repaired.failedSteps.isEmpty(), qPrintable(repaired.failures.join(u'\n')));
    // The row is numbered 1 and its time has lost the half second.
    QCOMPARE(Column(db, QStringLiteral("Select Logid || ' ' || CheckTime from Checkinout")),
             QStringList{"1 2012-05-01 08:00:00"});
    // The successful run left the marker, so a further call skips the upgrade.
    QVERIFY(!app::UpgradeDatabase(*connection).ran);
}

void TestDatabaseSchema::recordViewListsOnlyCompleteRecords_data() {
    addDialects();
}

void TestDatabaseSchema::recordViewListsOnlyCompleteRecords() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    // The result is not checked. The inserts below succeed only if the tables exist.
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    // Dept 1, person 7 in dept 1 and person 8 in missing dept 99, a terminal whose ClientNumber is
    // '1', and status character 'I'. Only the first Checkinout row has a match for its person,
    // that person's department, its Sensorid among the ClientNumbers and its CheckType among the
    // StatusChars. Each later row lacks exactly one of these.
    const QStringList statements = {
        "INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (1, 'Works', 0)",
        "INSERT INTO Userinfo (Userid, Name, Deptid, Duty) VALUES ('7', 'Ann', 1, 'Welder')",
        "INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('8', 'Bo', 99)",
        "INSERT INTO FingerClient (Clientid, ClientName, ClientNumber) VALUES ('900', 'Gate', "
        "'1')",
        "INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (0, 'I', 'in')",
        // listed
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag) "
        "VALUES ('7', '2024-03-01 08:00:00', 'I', '1', 12, 3)",
        // terminal not registered
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('7', "
        "'2024-03-01 09:00:00', 'I', '2')",
        // person's department does not exist
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('8', "
        "'2024-03-01 08:00:00', 'I', '1')",
        // status character unknown
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('7', "
        "'2024-03-01 10:00:00', 'Z', '1')",
        // person unknown
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('9', "
        "'2024-03-01 08:00:00', 'I', '1')",
    };
    QString error;
    for (const QString& statement : statements)
        QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    QSqlQuery query(db);
    // The single listed row must carry fields from every joined table, and Clientid 900 shows the
    // terminal was found through ClientNumber.
    QVERIFY(query.exec(QStringLiteral("Select * from V_Record")));
    QVERIFY(query.next());
    const QSqlRecord row = query.record();
    QCOMPARE(row.value(QStringLiteral("Userid")).toString(), QStringLiteral("7"));
    QCOMPARE(row.value(QStringLiteral("Name")).toString(), QStringLiteral("Ann"));
    QCOMPARE(row.value(QStringLiteral("DeptName")).toString(), QStringLiteral("Works"));
    QCOMPARE(row.value(QStringLiteral("Duty")).toString(), QStringLiteral("Welder"));
    QCOMPARE(row.value(QStringLiteral("ClientName")).toString(), QStringLiteral("Gate"));
    QCOMPARE(row.value(QStringLiteral("Clientid")).toString(), QStringLiteral("900"));
    QCOMPARE(row.value(QStringLiteral("StatusText")).toString(), QStringLiteral("in"));
    QCOMPARE(row.value(QStringLiteral("WorkType")).toInt(), 12);
    QCOMPARE(row.value(QStringLiteral("AttFlag")).toInt(), 3);
    // Both drivers must return CheckTime as a date-time equal to 2024-03-01 08:00.
    QCOMPARE(row.value(QStringLiteral("CheckTime")).toDateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    // No second row: each incomplete record is left out rather than listed with empty fields.
    QVERIFY(!query.next());
}

void TestDatabaseSchema::uniqueIndexesRefuseDuplicates_data() {
    addDialects();
}

void TestDatabaseSchema::uniqueIndexesRefuseDuplicates() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    // In each pair the second insert differs from the first only outside the unique key. A
    // different SupDeptid, Sensorid, StatusChar or StatusText, or PowerFlag still gets the row
    // refused.
    const QList<std::pair<QString, QString>> pairs = {
        {"INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Works', 0)",
         "INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Works', 5)"},
        {"INSERT INTO Checkinout (Userid, CheckTime) VALUES ('7', '2024-03-01 08:00:00')",
         "INSERT INTO Checkinout (Userid, CheckTime, Sensorid) VALUES ('7', '2024-03-01 "
         "08:00:00', '4')"},
        {"INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (3, '3', '3')",
         "INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (3, 'X', 'X')"},
        {"INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', '1', 0)",
         "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', '1', 1)"},
    };
    for (const auto& [first, second] : pairs) {
        // A fresh query per pair, so lastError belongs to this pair's second exec.
        QSqlQuery query(db);
        QVERIFY2(query.exec(first), qPrintable(query.lastError().text()));
        QVERIFY2(!query.exec(second), qPrintable(second));
        // The driver error of a refused duplicate must be recognised as Duplicate on each backend,
        // so inserts can tell a repeated row from other failures.
        QCOMPARE(app::ClassifyInsertError(query.lastError(), dialect),
                 app::InsertOutcome::Duplicate);
    }
}

void TestDatabaseSchema::lookupIndexesAreMadeAtStart_data() {
    TAVREL_DIALECT_COLUMN();
    QTest::addColumn<bool>("old");
    // Four rows, each dialect with a new database and with one whose tables predate the indexes;
    // test::DialectName supplies the first part of each row name.
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
        const QString name = test::DialectName(dialect);
        QTest::addRow("%s, new", qPrintable(name)) << dialect << false;
        QTest::addRow("%s, upgraded before", qPrintable(name)) << dialect << true;
    }
}

// Card, department and pairing lookups find their rows through an index, in a new database
// and in one upgraded long ago whose tables have none; later starts leave them as they are.
void TestDatabaseSchema::lookupIndexesAreMadeAtStart() {
    QFETCH(SqlDialect, dialect);
    QFETCH(bool, old);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    const QSqlDatabase db = connection->database();
    // Old tables plus UserPower, Status and T_UpdateClient without any index. T_UpdateClient makes
    // the upgrade skip, so the indexes must come from PrepareSchema's start-up work rather than
    // from the upgrade.
    if (old) {
        QString error;
        for (const QString& statement :
             kOldTables + QStringList{QStringLiteral("CREATE TABLE UserPower (Logid integer, "
                                                     "Userid varchar(20), ClientNumber "
                                                     "varchar(10), PowerFlag integer)"),
                                      QStringLiteral("CREATE TABLE Status (Statusid integer, "
                                                     "StatusChar varchar(2), StatusText "
                                                     "varchar(50))"),
                                      QStringLiteral("CREATE TABLE T_UpdateClient (Clientid "
                                                     "varchar(10))")})
            QVERIFY2(Execute(db, statement, &error), qPrintable(error));
    }
    for (int start = 0; start < 2; ++start) {
        const app::UpgradeResult upgrade = app::PrepareSchema(*connection);
        // The upgrade runs only on the new database's first start. The old database is already
        // marked, and the second start finds the new one marked.
        QCOMPARE(upgrade.ran, !old && start == 0);
        // complete() must hold on every start, whether or not the upgrade ran.
        QVERIFY2(upgrade.complete(), qPrintable(upgrade.failures.join(u'\n')));
        // contains matches a whole entry, so Userinfo needs one index on Cardnum alone and one on
        // Deptid alone.
        const QStringList person = IndexedColumns(db, dialect, QStringLiteral("Userinfo"));
        QVERIFY2(person.contains(QStringLiteral("cardnum")), qPrintable(person.join(u' ')));
        QVERIFY2(person.contains(QStringLiteral("deptid")), qPrintable(person.join(u' ')));
        const QStringList pairing = IndexedColumns(db, dialect, QStringLiteral("UserPower"));
        // Exactly one (Userid, ClientNumber) index after each start, so a repeated start does not
        // add a second copy.
        QVERIFY2(pairing.count(QStringLiteral("userid,clientnumber")) == 1,
                 qPrintable(pairing.join(u' ')));
    }
}

// Builds main with a non-GUI application object and runs every private slot. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestDatabaseSchema)
#include "test_database_schema.moc"
