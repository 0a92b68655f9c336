// The audit trail: the rows each kind of operation leaves (terminal operations through a real
// runner against simulated terminals over TCP, person and department edits through their
// store), on SQLite and on PostgreSQL; and rows that cannot be changed afterwards.
#include "../fleet/JournalRig.h"
#include "../records/DownloadRig.h"
#include "audit/AuditChain.h"
#include "audit/AuditTrail.h"
#include "engine/BackgroundDownloads.h"
#include "engine/OperationRunner.h"
#include "engine/RecordHandlers.h"
#include "engine/UserHandlers.h"
#include "fleet/FleetHealth.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonImport.h"
#include "personnel/PersonImportTable.h"
#include "personnel/PersonStore.h"
#include "settings/MachineInfoFile.h"
#include "settings/SettingsOperations.h"
#include "settings/TerminalParameters.h"
#include "terminal/TerminalInfo.h"

#include <QtTest>
#include <functional>

using namespace tavrel;

namespace {

// The one terminal the simulator runs; all work that should succeed goes to it.
constexpr std::uint32_t kFront = 2001;
// No simulator answers for this serial: its address is a closed port, so any batch that includes
// it records it as unreachable.
constexpr std::uint32_t kGhost = 2002;
// The labels these terminals are expected to have in the terminals and result fields of trail
// rows.
const QString kFrontLabel = QStringLiteral("2001[T2001]");
const QString kGhostLabel = QStringLiteral("2002[T2002]");

// Everything an operation of the table works with.
struct Rig {
    const app::DatabaseConnection& db;
    sim::Simulator& simulator;
    engine::OperationRunner& runner;
    engine::RecordRun& records;
    test::RecordingView& view;
    engine::TerminalList& terminals; // the front terminal, then one nobody answers for
    QString folder;
};

using Operation = std::function<void(Rig&)>;

// A minimal person with only an id and a name, enough for the save, delete and move calls below.
personnel::Person person(const QString& userid) {
    personnel::Person p;
    p.userid = userid;
    p.name = QStringLiteral("Ann");
    return p;
}

// Copies the list and unchecks index 1, the ghost, so a batch reaches only the front terminal.
// This depends on the list order built in rowsOfEachOperation.
engine::TerminalList frontOnly(const Rig& rig) {
    engine::TerminalList list = rig.terminals;
    list[1].checked = false;
    return list;
}

} // namespace

// Lets QFETCH carry a std::function through the data table.
Q_DECLARE_METATYPE(Operation)

class TestAuditTrail : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;
    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(kFront, sim::Transport::Tcp)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    // The cases are written once and added for each dialect, so every row name starts with the
    // dialect's name.
    void rowsOfEachOperation_data() {
        QTest::addColumn<app::SqlDialect>("dialect");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("rows"); // operation | terminals | result
        struct Case {
            const char* name;
            Operation operation;
            QStringList rows;
        };
        // A batch row lists every checked terminal, reachable or not, while its result names only
        // the terminal that failed.
        const QString both = kFrontLabel + QStringLiteral(", ") + kGhostLabel;
        const QList<Case> cases{
            {"clock on two terminals, one away",
             [](Rig& rig) { rig.runner.runBatch(engine::SyncTimeHandler(), rig.terminals); },
             {QStringLiteral("S_SyncTimeClick|") + both + u'|' + kGhostLabel +
              QStringLiteral(" unreachable")}},
            {"record download",
             [](Rig& rig) {
                 // Three records are placed in the simulator first; the row's result is expected
                 // to report that count.
                 test::addRecords(rig.simulator, kFront, 3);
                 engine::TerminalList list = frontOnly(rig);
                 rig.runner.runBatch(rig.records.handlers.readNew(), list);
             },
             {QStringLiteral("S_ReadNewRecClick|") + kFrontLabel +
              QStringLiteral("|done; 3 records")}},
            {"record clear",
             [](Rig& rig) {
                 engine::TerminalList list = frontOnly(rig);
                 rig.runner.runBatch(rig.records.handlers.clear(), list);
             },
             {QStringLiteral("S_DelRecClick|") + kFrontLabel + QStringLiteral("|done")}},
            {"monitoring pass that brought nothing",
             [](Rig& rig) {
                 // A monitoring pass that brings nothing is expected to leave no row; the next
                 // case, with two records waiting, leaves exactly one.
                 engine::TerminalList list = frontOnly(rig);
                 rig.runner.runBatch(rig.records.handlers.monitorPass(), list);
             },
             {}},
            {"monitoring pass that brought records",
             [](Rig& rig) {
                 test::addRecords(rig.simulator, kFront, 2);
                 engine::TerminalList list = frontOnly(rig);
                 rig.runner.runBatch(rig.records.handlers.monitorPass(), list);
             },
             {QStringLiteral("Timer1Timer|") + kFrontLabel + QStringLiteral("|done; 2 records")}},
            {"user push and deletion",
             [](Rig& rig) {
                 personnel::PersonToSend ann{QStringLiteral("7"), {}, {}, QStringLiteral("Ann")};
                 engine::TerminalList list = frontOnly(rig);
                 // Member-function pointers select upload and then remove. Each command gets a
                 // fresh UserRun for the same person, and the two rows appear in that order.
                 for (auto command :
                      {&engine::UserHandlers::upload, &engine::UserHandlers::remove}) {
                     engine::UserRun run(rig.db, rig.folder, false, rig.view, rig.runner, {ann});
                     rig.runner.runBatch((run.handlers.*command)(), list);
                 }
             },
             {QStringLiteral("S_UpFPClick|") + kFrontLabel + QStringLiteral("|done"),
              QStringLiteral("S_DelU2Click|") + kFrontLabel + QStringLiteral("|done")}},
            {"settings write",
             [](Rig& rig) {
                 // A hand-built handler: the trail row takes its operation from the handler's
                 // name, "params write".
                 settings::MachineInfoFile file(settings::MachineInfoPath(rig.folder));
                 engine::BatchHandler write{};
                 write.name = "params write";
                 // The lambda captures file by reference; this is sound only because runBatch
                 // finishes before file goes out of scope.
                 write.operation = [&file](terminal::TerminalSession& session) {
                     return settings::WriteParameters(session, settings::ButtonDefaultParameters(),
                                                      file);
                 };
                 engine::TerminalList list = frontOnly(rig);
                 rig.runner.runBatch(write, list);
             },
             {QStringLiteral("params write|") + kFrontLabel + QStringLiteral("|done")}},
            {"a read changes nothing",
             [](Rig& rig) {
                 // A read-only handler run on one selected terminal; the expected row list is
                 // empty, so reads must leave no row.
                 const engine::SelectedHandler info{
                     "S_UnitInfoClick", std::nullopt,
                     [](terminal::TerminalSession& session) {
                         return terminal::ReadUnitInfo(session).has_value();
                     },
                     true};
                 rig.runner.runSelected(info, rig.terminals, 0);
             },
             {}},
            {"person edits",
             [](Rig& rig) {
                 // The second Add uses the same id and is expected to be refused, so only three
                 // person rows appear.
                 personnel::SavePerson(rig.db, person(QStringLiteral("7")),
                                       personnel::SaveMode::Add);
                 // A refusal changes nothing and leaves no row.
                 personnel::SavePerson(rig.db, person(QStringLiteral("7")),
                                       personnel::SaveMode::Add);
                 personnel::SavePerson(rig.db, person(QStringLiteral("7")),
                                       personnel::SaveMode::Change);
                 personnel::DeletePersonData(rig.db, rig.folder, QStringLiteral("7"));
             },
             {QStringLiteral("person add 7||done"), QStringLiteral("person change 7||done"),
              QStringLiteral("person delete 7||done")}},
            {"person import",
             [](Rig& rig) {
                 // The first row is the header; of the two data rows one is added and the other
                 // refused, as the expected summary row shows.
                 const personnel::PersonTable table =
                     personnel::TableOfRows({{QStringLiteral("number"), QStringLiteral("name")},
                                             {QStringLiteral("9"), QStringLiteral("Ann")},
                                             {QStringLiteral("09"), QStringLiteral("Bob")}});
                 // A dry run writes nothing, not even its row.
                 personnel::ImportPersons(rig.db, table, {std::nullopt, true});
                 // The real import writes one summary row, not one row per person.
                 personnel::ImportPersons(rig.db, table, {});
             },
             {QStringLiteral("person import: 1 added, 0 changed, 1 refused||done")}},
            {"department edits",
             [](Rig& rig) {
                 // The expected rows name East as department 2, so the refused duplicate of Sales
                 // is expected to use up no id.
                 const int id = personnel::AddDepartment(rig.db, QStringLiteral("Sales"), 0).id;
                 personnel::AddDepartment(rig.db, QStringLiteral("Sales"), 0); // refused
                 const int sub = personnel::AddDepartment(rig.db, QStringLiteral("East"), id).id;
                 personnel::RenameDepartment(rig.db, sub, QStringLiteral("West"));
                 personnel::SavePerson(rig.db, person(QStringLiteral("8")),
                                       personnel::SaveMode::Add);
                 personnel::MovePersons(rig.db, {QStringLiteral("8")}, sub);
                 personnel::DeleteDepartment(rig.db, sub);
             },
             {QStringLiteral("department add Sales||done"),
              QStringLiteral("department add East||done"),
              QStringLiteral("department rename 2 West||done"),
              QStringLiteral("person add 8||done"), QStringLiteral("department move 8 to 2||done"),
              QStringLiteral("department delete 2||done")}},
        };
        for (const app::SqlDialect dialect :
             {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            for (const Case& c : cases) {
                QTest::addRow("%s: %s", qPrintable(test::DialectName(dialect)), c.name)
                    << dialect << c.operation << c.rows;
            }
        }
    }
    // Each row gets a freshly prepared database, so the trail holds only this operation's rows,
    // and they are compared in the order they were written.
    void rowsOfEachOperation() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(Operation, operation);
        QFETCH(QStringList, rows);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        // Clears the front terminal's state left by earlier rows, such as records added for a
        // download.
        test::resetTerminal(*m_sim, kFront);
        test::JournalRig journal(m_home.path(), *db);
        engine::RecordRun records(*db, *app::EnsureStatusRows(*db).table, false, journal.view);
        engine::TerminalList terminals{
            test::recordTerminalItem(kFront, m_sim->endpoints()[0].address),
            test::recordTerminalItem(kGhost,
                                     QStringLiteral("127.0.0.1:%1").arg(test::closedPort()))};
        Rig rig{*db, *m_sim, journal.runner, records, journal.view, terminals, m_home.path()};

        // The window starts one second back, and the check below allows another second, so stamps
        // truncated to whole seconds still pass.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        operation(rig);

        const auto entries = audit::LoadAudit(*db);
        QVERIFY(entries);
        QStringList found;
        for (const audit::AuditEntry& entry : *entries) {
            found << QStringList{entry.operation, entry.terminals, entry.result}.join(u'|');
            QCOMPARE(entry.program, QStringLiteral("cli"));
            // Every row carries the operating-system account of the test process and the program
            // name "cli".
            QCOMPARE(entry.osUser, audit::OperatingSystemUser());
            QVERIFY(entry.time >= before.addSecs(-1) && entry.time <= QDateTime::currentDateTime());
        }
        QCOMPARE(found, rows);
    }

    // Rows once written stay as written, whatever statement reaches the table.
    void rowsCannotBeChanged_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void rowsCannotBeChanged() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        QVERIFY(audit::AppendAudit(*db, QStringLiteral("S_InitClick"), {kFrontLabel},
                                   QStringLiteral("done")));
        QSqlQuery query(db->database());
        // Both results are ignored: the test only checks that the one row survives, unchanged,
        // whatever each statement did.
        query.exec(QStringLiteral("UPDATE AuditTrail SET Result = 'nothing happened'"));
        query.exec(QStringLiteral("DELETE FROM AuditTrail"));
        const auto entries = audit::LoadAudit(*db);
        QVERIFY(entries);
        QCOMPARE(entries->size(), std::size_t(1));
        QCOMPARE(entries->front().result, QStringLiteral("done"));
    }

    // A database made before the trail and the health rows gets both at its next start,
    // without its upgrade running again.
    void olderDatabaseGetsTheTables_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void olderDatabaseGetsTheTables() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        // Dropping both tables imitates a database from before they existed. PrepareSchema must
        // recreate them without reporting that the upgrade ran, after which appending a row and
        // setting a capacity both work.
        QVERIFY(test::exec(*db, QStringLiteral("DROP TABLE AuditTrail")));
        QVERIFY(test::exec(*db, QStringLiteral("DROP TABLE FleetHealth")));
        const app::UpgradeResult upgrade = app::PrepareSchema(*db);
        QVERIFY(!upgrade.ran);
        QVERIFY(audit::AppendAudit(*db, QStringLiteral("S_InitClick"), {}, QStringLiteral("done")));
        QVERIFY(fleet::SetCapacity(*db, QStringLiteral("1"), {7, std::nullopt, std::nullopt}));
    }

    // The bytes a row's hash is taken over: every field framed by its UTF-8 length, so that no
    // text can move a boundary between fields.
    void chainContent_data() {
        // Six fields in the order listed, followed by the previous row's hash.
        QTest::addColumn<QStringList>("row"); // time, program, user, operation, terminals, result
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QByteArray>("content");
        // Each field is written as its byte length, a colon, the bytes and a comma. The marker
        // "tavrel-audit-1" is 14 bytes, an empty previous hash gives "0:,", and the time has 25
        // bytes.
        const QStringList first{
            "2026-03-02T10:00:00+01:00", "cli", "ann", "person add 7", "", "done"};
        QTest::newRow("first row")
            << first << QString()
            << QByteArray("14:tavrel-audit-1,0:,25:2026-03-02T10:00:00+01:00,3:cli,3:ann,"
                          "12:person add 7,0:,4:done,");
        // The previous hash is 64 characters, the length of a hex SHA-256. The time without an
        // offset is framed as 19 bytes, just as stored.
        QTest::newRow("after another, a row written before times had offsets")
            << QStringList{"2026-03-02 10:00:00", "window", "bob", "S_InitClick", "1[Gate]", "done"}
            << QString(64, u'a')
            << QByteArray(
                   "14:tavrel-audit-1,64:" + QByteArray(64, 'a') +
                   ",19:2026-03-02 10:00:00,6:window,3:bob,11:S_InitClick,7:1[Gate],4:done,");
        // Lengths count UTF-8 bytes, not characters: the accented letter is 2 bytes, and the
        // two-character operation is 6 bytes.
        QTest::newRow("lengths in UTF-8 bytes")
            << QStringList{"t", "cli", "\u00e9", "\u540c\u6b65", "", ""} << QString()
            << QByteArray(
                   "14:tavrel-audit-1,0:,1:t,3:cli,2:\xc3\xa9,6:\xe5\x90\x8c\xe6\xad\xa5,0:,0:,");
        // "a,1:b" is framed as 5 bytes, so a reader that takes 5 bytes after "5:" keeps the
        // embedded ",1:b" inside the operation field.
        QTest::newRow("a comma in a field moves no boundary")
            << QStringList{"t", "cli", "u", "a,1:b", "", ""} << QString()
            << QByteArray("14:tavrel-audit-1,0:,1:t,3:cli,1:u,5:a,1:b,0:,0:,");
    }
    void chainContent() {
        QFETCH(QStringList, row);
        QFETCH(QString, previous);
        QFETCH(QByteArray, content);
        const audit::AuditRowText text{row[0], row[1], row[2], row[3], row[4], row[5]};
        // The hash must be exactly the SHA-256 of these bytes, written as lowercase hex.
        QCOMPARE(audit::AuditRowContent(text, previous), content);
        QCOMPARE(audit::AuditRowHash(text, previous),
                 QString::fromLatin1(
                     QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    // SHA-256 itself, as hexadecimal, pinned to a value computed elsewhere.
    void chainHash() {
        // Same content as the "first row" case above, so its hash is pinned independently of
        // AuditRowContent.
        const audit::AuditRowText first{QStringLiteral("2026-03-02T10:00:00+01:00"),
                                        QStringLiteral("cli"),
                                        QStringLiteral("ann"),
                                        QStringLiteral("person add 7"),
                                        {},
                                        QStringLiteral("done")};
        QCOMPARE(
            audit::AuditRowHash(first, {}),
            QStringLiteral("bec9f5c34d06f2fba0bd1e0266ae0c558844cce83fe7d123ac0a4484d31d5a9a"));
    }

    // A trail made by the version before the chain: at the next start its rows are hashed as
    // they stand, oldest first, it refuses replacement and emptying, new rows chain on, and the
    // rows without an offset in their time read as before.
    void olderTrailIsChained_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void olderTrailIsChained() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        const bool sqlite = dialect == app::SqlDialect::Sqlite;
        // The older layout has these columns and no hash column.
        const QString columns =
            QStringLiteral("EventTime varchar(19) NOT NULL, Program varchar(20) NOT NULL, OsUser "
                           "varchar(64), Operation varchar(100) NOT NULL, Terminals varchar(250), "
                           "Result varchar(250))");
        // The older guards: SQLite triggers abort an update or delete, and PostgreSQL rules turn
        // them into nothing. Neither one stops replacement or truncation.
        const QStringList older =
            sqlite ? QStringList{"DROP TABLE AuditTrail",
                                 "CREATE TABLE AuditTrail (Logid INTEGER PRIMARY KEY "
                                 "AUTOINCREMENT, " +
                                     columns,
                                 "CREATE TRIGGER AuditTrail_NoUpdate BEFORE UPDATE ON AuditTrail "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END",
                                 "CREATE TRIGGER AuditTrail_NoDelete BEFORE DELETE ON AuditTrail "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END"}
                   : QStringList{"DROP TABLE AuditTrail",
                                 "CREATE TABLE AuditTrail (Logid integer GENERATED BY DEFAULT AS "
                                 "IDENTITY PRIMARY KEY, " +
                                     columns,
                                 "CREATE RULE AuditTrail_NoUpdate AS ON UPDATE TO AuditTrail DO "
                                 "INSTEAD NOTHING",
                                 "CREATE RULE AuditTrail_NoDelete AS ON DELETE TO AuditTrail DO "
                                 "INSTEAD NOTHING"};
        for (const QString& statement : older)
            QVERIFY2(test::exec(*db, statement), qPrintable(statement));
        // Three rows written with times without an offset; one has a NULL result and one an empty
        // result, and each must hash as it stands.
        for (const char* row :
             {"'2026-03-01 08:00:00', 'a', 'done'", "'2026-03-01 09:00:00', 'b', NULL",
              "'2026-03-02 10:00:00', 'c', ''"})
            QVERIFY(test::exec(*db, QStringLiteral("INSERT INTO AuditTrail (EventTime, Operation, "
                                                   "Result, Program) VALUES (%1, 'window')")
                                        .arg(QString::fromLatin1(row))));

        // The schema step must finish with no failures and without reporting that the database
        // upgrade ran; a second call must also be complete, since nothing is left to do.
        const app::UpgradeResult upgrade = app::PrepareSchema(*db);
        QVERIFY2(upgrade.complete(), qPrintable(upgrade.failures.join(u'\n')));
        QVERIFY(!upgrade.ran);
        QVERIFY(app::PrepareSchema(*db).complete()); // nothing left to do
        auto verification = audit::VerifyAudit(*db);
        QVERIFY(verification);
        // The three older rows are chained oldest first, and all of them verify.
        QCOMPARE(verification->verified, qint64(3));
        QVERIFY(!verification->brokenLogid);

        QVERIFY(
            audit::AppendAudit(*db, QStringLiteral("d"), {kFrontLabel}, QStringLiteral("done")));
        verification = audit::VerifyAudit(*db);
        // The new row chains onto the three older ones.
        QCOMPARE(verification->verified, qint64(4));
        QVERIFY(!verification->brokenLogid);

        const auto entries = audit::LoadAudit(*db);
        QVERIFY(entries);
        QCOMPARE(entries->size(), std::size_t(4));
        // A time stored without an offset reads back as a plain local time and is formatted back
        // to exactly its stored text.
        QCOMPARE(entries->front().time, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        QCOMPARE(audit::AuditTimeText(entries->front().time),
                 QStringLiteral("2026-03-01 08:00:00"));
        const QDateTime now = QDateTime::currentDateTime();
        // A new row carries the current offset and a time within ten minutes of now.
        QCOMPARE(entries->back().time.offsetFromUtc(), now.offsetFromUtc());
        QVERIFY(qAbs(entries->back().time.secsTo(now)) < 600);

        QSqlQuery query(db->database());
        // The older guards allowed this statement; after the upgrade it must be refused.
        const QString refused =
            sqlite ? QStringLiteral("INSERT OR REPLACE INTO AuditTrail (Logid, EventTime, Program, "
                                    "Operation) VALUES (1, 'x', 'cli', 'x')")
                   : QStringLiteral("TRUNCATE AuditTrail");
        QVERIFY(!query.exec(refused));
        // The result of the update is ignored: afterwards the row count and a full verification of
        // all 4 rows show nothing changed.
        query.exec(QStringLiteral("UPDATE AuditTrail SET Result = 'x'"));
        QCOMPARE(audit::LoadAudit(*db)->size(), std::size_t(4));
        verification = audit::VerifyAudit(*db);
        QCOMPARE(verification->verified, qint64(4));
    }

    // The days of --from and --to take whole days, either end open.
    void datesChooseRows_data() {
        // This test runs on SQLite only.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("operations");
        // "d" is written as rows are now, with its offset from UTC.
        QTest::newRow("all") << QDate() << QDate() << QStringList{"a", "b", "d", "c"};
        QTest::newRow("from the second day")
            << QDate(2026, 3, 2) << QDate() << QStringList{"b", "d", "c"};
        QTest::newRow("up to the second day, its last second included")
            << QDate() << QDate(2026, 3, 2) << QStringList{"a", "b", "d"};
        // "d" falls on the second day by its own stamped date, so it is not counted on the third
        // day even though its offset puts it after midnight UTC.
        QTest::newRow("one day") << QDate(2026, 3, 3) << QDate(2026, 3, 3) << QStringList{"c"};
    }
    void datesChooseRows() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, operations);
        const auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        // The four times sit one second either side of day boundaries, so an off-by-one in either
        // end of the filter shows up.
        for (const char* row : {"'2026-03-01 23:59:59', 'a'", "'2026-03-02 23:59:59', 'b'",
                                "'2026-03-02T23:59:59-05:00', 'd'", "'2026-03-03 00:00:00', 'c'"})
            QVERIFY(test::exec(*db, QStringLiteral("INSERT INTO AuditTrail (EventTime, Operation, "
                                                   "Program) VALUES (%1, 'cli')")
                                        .arg(QString::fromLatin1(row))));
        const auto entries = audit::LoadAudit(*db, from, to);
        QVERIFY(entries);
        QStringList found;
        for (const audit::AuditEntry& entry : *entries)
            found << entry.operation;
        QCOMPARE(found, operations);
    }
};

QTEST_GUILESS_MAIN(TestAuditTrail)
#include "test_audit_trail.moc"
