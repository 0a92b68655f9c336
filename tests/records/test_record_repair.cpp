// The one-time repair of 2011 and 2012 records of legacy terminals, the test read and the
// write-back, and the record handlers through the runner, on SQLite and PostgreSQL.
#include "DownloadRig.h"
#include "engine/OperationRunner.h"
#include "engine/RecordHandlers.h"
#include "protocol/CommandCodes.h"
#include "records/RecordMaintenance.h"
#include "records/RecordRepair.h"

#include <QtTest>

using namespace tavrel;

namespace {
// Terminal serials in the simulator. kLegacy runs the legacy firmware that the repair applies to,
// and its rows are stored with Sensorid '2'. kSeconds runs firmware that stores seconds.
constexpr std::uint32_t kLegacy = 2;
constexpr std::uint32_t kSeconds = 1;
// kHeld counts the rows held aside in T_Checkinout while a repair is under way. kDone lists the
// clients whose repair has finished.
const QString kHeld = QStringLiteral("Select count(*) from T_Checkinout");
const QString kDone = QStringLiteral("Select Clientid from T_UpdateClient");
} // namespace

class TestRecordRepair : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Maps each terminal serial to its simulator address. It is filled once in initTestCase and
    // used by every DownloadRig.
    QMap<std::uint32_t, QString> m_address;
    test::TestDatabases m_databases;
    // Home folder handed to each DownloadRig.
    QTemporaryDir m_home;

    // A database with its schema ready. Callers QVERIFY the pointer before using it.
    std::unique_ptr<app::DatabaseConnection> openDatabase(app::SqlDialect dialect) {
        return test::openPrepared(m_databases, dialect);
    }
    // Writes a row straight into Checkinout with only Userid, CheckTime, CheckType 'I' and
    // Sensorid, so it stands for a row an older program left behind. The user defaults to "7".
    static void storeRow(const app::DatabaseConnection& db, const QString& sensor,
                         const QString& time, const QString& user = QStringLiteral("7")) {
        QVERIFY(test::exec(db, QStringLiteral("Insert into Checkinout(Userid,CheckTime,CheckType,"
                                              "Sensorid) values('%1','%2','I','%3')")
                                   .arg(user, time, sensor)));
    }
    // One data row per dialect, named by DialectName, for tests that only need the dialect column.
    static void dialectRows() {
        TAVREL_DIALECT_COLUMN();
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
            QTest::addRow("%s", qPrintable(test::DialectName(dialect))) << dialect;
    }

private slots:
    // The simulator is started once for the whole class with a seconds terminal and a legacy
    // terminal over TCP. A failure to start stops the run with the simulator's error.
    void initTestCase() {
        auto seconds = test::simTerminal(kSeconds, sim::Transport::Tcp);
        seconds.firmware = QString::fromLatin1(test::kSecondsFirmware);
        auto legacy = test::simTerminal(kLegacy, sim::Transport::Tcp);
        legacy.firmware = QString::fromLatin1(test::kLegacyFirmware);
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{seconds, legacy});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_address.insert(endpoint.serial, endpoint.address);
    }
    // Both terminals are reset before each test, so records and faults set by one test do not
    // reach the next.
    void init() {
        test::resetTerminal(*m_sim, kSeconds);
        test::resetTerminal(*m_sim, kLegacy);
    }

    // Stored 2012 rows of a legacy terminal are held during its first full download and put
    // back: unchanged when the terminal sends them again, a day earlier when it sends other
    // times or none. A row at exactly 2011-01-01 00:00:00 is outside the window.
    void repair_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("terminalDayShift"); // the terminal's records against the stored
        QTest::addColumn<bool>("terminalHoldsRecords");
        QTest::addColumn<QStringList>("after");
        // shifted moves each 2012 row back one day. The 2011-01-01 00:00:00 row is the same in
        // both lists, since it lies outside the repair window.
        const QStringList kept{"2011-01-01 00:00:00", "2012-05-01 08:00:00", "2012-06-01 08:00:00",
                               "2012-07-01 08:00:00"};
        const QStringList shifted{"2011-01-01 00:00:00", "2012-04-30 08:00:00",
                                  "2012-05-31 08:00:00", "2012-06-30 08:00:00"};
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            // With an empty terminal, or with terminal times a day before the stored ones, the
            // held rows return a day earlier. When the terminal sends the same times, they return
            // unchanged.
            QTest::addRow("%s: terminal empty", qPrintable(name))
                << dialect << 0 << false << shifted;
            QTest::addRow("%s: same records", qPrintable(name)) << dialect << 0 << true << kept;
            QTest::addRow("%s: records a day earlier", qPrintable(name))
                << dialect << -1 << true << shifted;
        }
    }
    void repair() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(int, terminalDayShift);
        QFETCH(bool, terminalHoldsRecords);
        QFETCH(QStringList, after);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        const QStringList stored{"2011-01-01 00:00:00", "2012-05-01 08:00:00",
                                 "2012-06-01 08:00:00", "2012-07-01 08:00:00"};
        for (const QString& time : stored)
            storeRow(*db, QStringLiteral("2"), time);
        // A row of another terminal (Sensorid '9', user 8) in the same year, which the repair must
        // leave alone.
        storeRow(*db, QStringLiteral("9"), QStringLiteral("2012-05-01 09:00:00"), "8");
        if (terminalHoldsRecords) {
            // The terminal gets the three 2012 rows (stored.mid(1) skips the 2011 one) for user 7.
            // Each is read as UTC and shifted by terminalDayShift days.
            m_sim->updateState(kLegacy, [&](sim::SimTerminalState& state) {
                for (const QString& time : stored.mid(1)) {
                    QDateTime when = QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss");
                    when.setTimeSpec(Qt::UTC);
                    QVERIFY(
                        sim::AddRecord(state, 7, when.addDays(terminalDayShift), 0, 1, 0, false));
                }
            });
        }
        test::DownloadRig rig(m_home.path(), m_address[kLegacy], kLegacy, *db);
        QVERIFY(rig.connect(false));
        auto session = rig.session();
        // Preparing a legacy terminal that has not been repaired switches to a full download and
        // holds aside its three 2012 rows. T_UpdateClient stays empty until the download
        // completes.
        records::PrepareRecordRepair(session, *db);
        QVERIFY(!session.machine().NewRecordsOnly); // under way
        QCOMPARE(test::column(*db, kHeld), QStringList{"3"});
        QCOMPARE(test::column(*db, kDone), QStringList{});

        // A completed full download puts the held rows back, leaving none held, and records client
        // "2" as done.
        QVERIFY(records::ReadAllRecords(session, rig.job));
        QCOMPARE(test::column(*db, kHeld), QStringList{"0"}); // done
        QCOMPARE(test::column(*db, kDone), QStringList{"2"});
        QCOMPARE(test::column(*db, QStringLiteral("Select CheckTime from Checkinout where "
                                                  "Sensorid='2' order by CheckTime")),
                 after);
        QCOMPARE(test::column(*db, QStringLiteral("Select CheckTime from Checkinout where "
                                                  "Sensorid='9'")),
                 QStringList{"2012-05-01 09:00:00"});

        // Once the client is listed as done, preparing again returns to reading new records only.
        records::PrepareRecordRepair(session, *db);
        QVERIFY(session.machine().NewRecordsOnly);
    }

    // A full download cut short leaves the repair under way; the next one completes it.
    void interruptedRepairCompletesLater_data() { dialectRows(); }
    void interruptedRepairCompletesLater() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        storeRow(*db, QStringLiteral("2"), QStringLiteral("2012-05-01 08:00:00"));
        // Three 2014 records on the terminal. One silent record read makes the first full download
        // fail.
        test::addRecords(*m_sim, kLegacy, 3, QDateTime(QDate(2014, 2, 3), QTime(9, 0), Qt::UTC));
        sim::FaultPlan silent;
        silent.silentRecordReads = 1;
        m_sim->setFaults(kLegacy, silent);
        test::DownloadRig rig(m_home.path(), m_address[kLegacy], kLegacy, *db);
        QVERIFY(rig.connect(false));
        auto session = rig.session();
        records::PrepareRecordRepair(session, *db);
        QVERIFY(!records::ReadAllRecords(session, rig.job));
        // The failed download leaves the 2012 row held and the client not marked done.
        QCOMPARE(test::column(*db, kHeld), QStringList{"1"});
        QCOMPARE(test::column(*db, kDone), QStringList{});

        // Because the client is not done, the repair is still under way and the download is full
        // again. Four rows follow: the held row put back plus the terminal's three.
        records::PrepareRecordRepair(session, *db);
        QVERIFY(!session.machine().NewRecordsOnly);
        QVERIFY(records::ReadAllRecords(session, rig.job));
        QCOMPARE(test::column(*db, kDone), QStringList{"2"});
        QCOMPARE(test::column(*db, kHeld), QStringList{"0"});
        QCOMPARE(test::column(*db, QStringLiteral("Select count(*) from Checkinout")),
                 QStringList{"4"});
    }

    // A full download of a legacy terminal stops after its first block and is run again.
    // The rows the stopped download stored are right; only the rows stored before the repair
    // may move a day back. Each of the 30 people keeps exactly one row, at the time the
    // terminal holds.
    void repeatedPreparationKeepsFreshRows_data() { dialectRows(); }
    void repeatedPreparationKeepsFreshRows() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        const QDateTime first(QDate(2012, 5, 1), QTime(8, 0), Qt::UTC);
        constexpr int kPeople = 30;
        QStringList expected;
        for (int i = 0; i < kPeople; ++i) {
            // Person 100+i is stored at the terminal time plus one day. The terminal holds the
            // correct times, which also make up the expected list.
            const QDateTime when = first.addSecs(60 * i);
            // Stored by an old program a day late.
            storeRow(*db, QStringLiteral("2"),
                     when.addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     QString::number(100 + i));
            expected << when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        test::addRecords(*m_sim, kLegacy, kPeople, first);
        sim::FaultPlan breakAfterFirstBlock;
        // The first record read is answered and the next one goes silent, so the full download
        // stops after one block.
        breakAfterFirstBlock.recordReadsBeforeFault = 1;
        breakAfterFirstBlock.silentRecordReads = 1;
        m_sim->setFaults(kLegacy, breakAfterFirstBlock);
        test::DownloadRig rig(m_home.path(), m_address[kLegacy], kLegacy, *db);
        QVERIFY(rig.connect(false));
        auto session = rig.session();
        records::PrepareRecordRepair(session, *db);
        QVERIFY(!records::ReadAllRecords(session, rig.job));
        // All 30 stored rows are still held after the stopped download.
        QCOMPARE(test::column(*db, kHeld), QStringList{QString::number(kPeople)});

        records::PrepareRecordRepair(session, *db);
        QVERIFY(!session.machine().NewRecordsOnly);
        QVERIFY(records::ReadAllRecords(session, rig.job));
        QCOMPARE(test::column(*db, kDone), QStringList{"2"});
        // Exactly 30 rows at the terminal's times: rows stored by the stopped run are neither
        // duplicated nor moved back a day.
        QCOMPARE(test::column(*db, QStringLiteral("Select CheckTime from Checkinout where "
                                                  "Sensorid='2' order by CheckTime")),
                 expected);
    }

    void secondsTerminalNeverRepairs_data() { dialectRows(); }
    void secondsTerminalNeverRepairs() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        storeRow(*db, QStringLiteral("1"), QStringLiteral("2012-05-01 08:00:00"));
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        // Full download is forced, and preparing must still switch back to new records only,
        // holding nothing, because this terminal stores seconds.
        session.machine().NewRecordsOnly = false;
        records::PrepareRecordRepair(session, *db);
        QVERIFY(session.machine().NewRecordsOnly);
        QCOMPARE(test::column(*db, kHeld), QStringList{"0"});
    }

    void testReadTakesOneBlock_data() { dialectRows(); }
    void testReadTakesOneBlock() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        // 30 new records on the terminal. The checks below show that one block takes 25 of them
        // and leaves 5 new.
        test::addRecords(*m_sim, kSeconds, 30);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::ReadOneNewBlock(session, rig.job));
        // The read and mark requests must each be sent once, and 25 rows stored.
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::ReadRecords),
                 QStringList{"02 19"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::ClearOrMarkRecords),
                 QStringList{"02 00 00 19"});
        QCOMPARE(test::column(*db, QStringLiteral("Select count(*) from Checkinout")),
                 QStringList{"25"});
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), 5);
    }

    void writeBackInStorageOrder_data() { dialectRows(); }
    void writeBackInStorageOrder() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        // User 1's row is stored before user 300's, although its time is later. The write-back
        // follows storage order, so the request for user 1 comes first.
        storeRow(*db, QStringLiteral("2"), QStringLiteral("2000-01-03 00:00:00"), "1");
        storeRow(*db, QStringLiteral("1"), QStringLiteral("2000-01-02 00:00:01"), "300");
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::RestoreRecordsToTerminal(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::WriteRecord),
                 (QStringList{"00 00 00 00 01 00 01 51 80 01 00 00 00 00",
                              "00 00 00 01 2c 00 00 00 01 01 00 00 00 00"}));
        QCOMPARE(m_sim->state(kSeconds)->records.size(), 2);
        // One progress event before any write, then one after each written record.
        QCOMPARE(rig.view.eventsStartingWith("progress:"),
                 (QStringList{"progress:0/2", "progress:1/2", "progress:2/2"}));
    }

    // The test read through its handler on a terminal whose firmware stores seconds: the
    // firmware is read before the block is decoded, so the stored time is the terminal's.
    void testReadDecodesByFirmware() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        // One record at 2024-03-05 08:00 UTC. The stored time must equal it exactly.
        test::addRecords(*m_sim, kSeconds, 1, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC));
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        engine::OperationRunner runner(rig.link, rig.view);
        engine::RecordHandlers handlers(rig.job);
        engine::TerminalList items{test::recordTerminalItem(kSeconds, m_address[kSeconds])};
        QVERIFY(runner.runSelected(handlers.testRead(), items, 0));
        // The terminal's firmware is read exactly once, before the block is decoded.
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::ReadTerminalInfo).size(), 1);
        QCOMPARE(test::column(*db, QStringLiteral("Select CheckTime from Checkinout")),
                 QStringList{"2024-03-05 08:00:00"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::ClearOrMarkRecords),
                 QStringList{"02 00 00 01"});
    }

    // A stored time the terminal's encoding cannot carry (before 2000-01-02) is reported with
    // a line and passed over; the records after it are still written.
    void writeBackReportsUnwritableTimes() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        // The first row (user 5, 2000-01-01 12:00) cannot be written. The row after it must still
        // be sent, so only one write request appears.
        storeRow(*db, QStringLiteral("2"), QStringLiteral("2000-01-01 12:00:00"), "5");
        storeRow(*db, QStringLiteral("2"), QStringLiteral("2000-01-03 00:00:00"), "1");
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::RestoreRecordsToTerminal(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::WriteRecord),
                 QStringList{"00 00 00 00 01 00 01 51 80 01 00 00 00 00"});
        QCOMPARE(rig.view.lines,
                 QStringList{"1[T1]记录时间无法写入考勤机，已跳过：5 2000-01-01 12:00:00"});
    }

    // The record buttons through the one runner: the per-terminal start line, the firmware
    // read and the repair check before the download, and the marks.
    void readNewHandlerOverTerminals() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 2);
        test::addRecords(*m_sim, kLegacy, 1, QDateTime(QDate(2014, 2, 3), QTime(9, 0), Qt::UTC));
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        engine::OperationRunner runner(rig.link, rig.view);
        engine::RecordHandlers handlers(rig.job);
        engine::TerminalList items{
            test::recordTerminalItem(kSeconds, m_address[kSeconds]),
            test::recordTerminalItem(3, QStringLiteral("127.0.0.1:%1").arg(test::closedPort())),
            test::recordTerminalItem(kLegacy, m_address[kLegacy])};
        // The batch is prepared first, and only after that succeeds is it run over the items in
        // list order.
        QVERIFY(runner.prepareBatch(handlers.readNew(), items));
        runner.runBatch(handlers.readNew(), items);
        // Each terminal's lines appear in item order, the unreachable terminal reports that it
        // could not connect, and the list ends with one empty line.
        QCOMPARE(rig.view.lines,
                 (QStringList{"1[T1]读取考勤记录...",
                              "1[T1]读取考勤记录完成，记录总数：2 ，读取成功：2 ",
                              "3[T3]读取考勤记录...", "3[T3]连接不到机器", "2[T2]读取考勤记录...",
                              "2[T2]读取考勤记录完成，记录总数：1 ，读取成功：1 ", ""}));
        QCOMPARE(rig.view.eventsStartingWith("status:"),
                 (QStringList{"status:1[T1]读取考勤记录...", "status:3[T3]读取考勤记录...",
                              "status:2[T2]读取考勤记录...",
                              "status:读取考勤记录完成，其中 1 台终端失败（共 3 台）"}));
        // One mark per item index: 1 for the terminals read and 0 for the failed item at index 1.
        QCOMPARE(rig.view.eventsStartingWith("mark:"),
                 (QStringList{"mark:0:1", "mark:1:0", "mark:2:1"}));
        // The legacy terminal had no repair yet: a full download (sub-command 1).
        QCOMPARE(test::requestsOf(*m_sim, kLegacy, protocol::Command::ReadRecords),
                 QStringList{"01 01"});
        // The legacy terminal's full download also completes its repair, so client "2" is listed
        // as done.
        QCOMPARE(test::column(*db, kDone), QStringList{"2"});
    }
};

QTEST_GUILESS_MAIN(TestRecordRepair)
#include "test_record_repair.moc"
