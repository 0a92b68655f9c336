// Record download and storage end to end: a simulated terminal on a real socket, a real
// SQLite or PostgreSQL database, and the exact frames the terminal heard.
#include "DownloadRig.h"
#include "SyncCounter.h"
#include "app/StatusTable.h"
#include "protocol/CommandCodes.h"
#include "protocol/RecordTime.h"
#include "records/RecordMaintenance.h"

#include <QtTest>

using namespace tavrel;
using protocol::Command::ClearOrMarkRecords;
using protocol::Command::ReadRecords;

namespace {
constexpr std::uint32_t kSeconds = 1;
constexpr std::uint32_t kLegacy = 2;
const QString kCount = QStringLiteral("Select count(*) from Checkinout");
} // namespace

class TestRecordDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QMap<std::uint32_t, QString> m_address;
    test::TestDatabases m_databases;
    QTemporaryDir m_home;

    std::unique_ptr<app::DatabaseConnection> openDatabase(app::SqlDialect dialect) {
        return test::openPrepared(m_databases, dialect);
    }

    // Notes at each SQLite sync what the terminal had heard by then: "record reads/marks".
    auto hearAtEachSync(QStringList& heard) {
        test::SyncCounter::setObserver([this, &heard] {
            heard << QStringLiteral("%1/%2")
                         .arg(test::requestsOf(*m_sim, kSeconds, ReadRecords).size())
                         .arg(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords).size());
        });
        return qScopeGuard([] { test::SyncCounter::setObserver({}); });
    }

private slots:
    void initTestCase() {
        QVERIFY(test::SyncCounter::install());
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
    void init() {
        test::resetTerminal(*m_sim, kSeconds);
        test::resetTerminal(*m_sim, kLegacy);
    }

    void newRecordsInBlocks_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("lines");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s: none", qPrintable(name))
                << dialect << 0 << QStringList{} << QStringList{} << QStringList{"1[T1]没有新记录"};
            QTest::addRow("%s: one block", qPrintable(name))
                << dialect << 25 << QStringList{"02 19"} << QStringList{"02 00 00 19"}
                << QStringList{"1[T1]读取考勤记录完成，记录总数：25 ，读取成功：25 "};
            QTest::addRow("%s: two blocks", qPrintable(name))
                << dialect << 26 << QStringList{"02 19", "00 01"} << QStringList{"02 00 00 1a"}
                << QStringList{"1[T1]读取考勤记录完成，记录总数：26 ，读取成功：26 "};
        }
    }
    void newRecordsInBlocks() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(int, records);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, lines);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, records);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ReadRecords), reads);
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), marks);
        QCOMPARE(rig.view.lines, lines);
        QCOMPARE(test::column(*db, kCount), QStringList{QString::number(records)});
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), 0);

        // Fetching the same records again (a full download) stores nothing twice.
        QVERIFY(records::ReadAllRecords(session, rig.job));
        QCOMPARE(test::column(*db, kCount), QStringList{QString::number(records)});
    }

    void damagedBlocks_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("reads");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            sim::FaultPlan plan;
            plan.recordReadsBeforeFault = 1;
            plan.badCrcRecordReads = 3;
            QTest::addRow("%s: three repeats then whole", qPrintable(name))
                << dialect << plan << true
                << QStringList{"02 19", "00 01", "10 01", "10 01", "10 01"};
            plan.badCrcRecordReads = 4;
            QTest::addRow("%s: fourth damage ends it", qPrintable(name))
                << dialect << plan << false
                << QStringList{"02 19", "00 01", "10 01", "10 01", "10 01"};
            plan.badCrcRecordReads = 1;
            plan.silentRecordReads = 1;
            QTest::addRow("%s: silence after damage is repeated", qPrintable(name))
                << dialect << plan << true << QStringList{"02 19", "00 01", "10 01", "10 01"};
            plan = {};
            plan.recordReadsBeforeFault = 1;
            plan.silentRecordReads = 1;
            QTest::addRow("%s: silent first attempt is not repeated", qPrintable(name))
                << dialect << plan << false << QStringList{"02 19", "00 01"};
        }
    }
    void damagedBlocks() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(sim::FaultPlan, faults);
        QFETCH(bool, ok);
        QFETCH(QStringList, reads);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 26);
        m_sim->setFaults(kSeconds, faults);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QCOMPARE(records::ReadNewRecords(session, rig.job), ok);
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ReadRecords), reads);
        // A download cut short still marks the whole blocks it stored.
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords),
                 QStringList{ok ? "02 00 00 1a" : "02 00 00 19"});
        QCOMPARE(test::column(*db, kCount), QStringList{ok ? "26" : "25"});
        if (!ok)
            QCOMPARE(rig.view.lines, QStringList{"1[T1]读取考勤记录失败"});
    }

    // With `AutoDelRec` and no record arriving meanwhile the terminal is cleared. When the
    // count read after the download fails, a download of new records sends nothing, while a
    // full download still marks its new records read. A record made on the terminal while
    // the download ran was not stored: the terminal hears the mark of the three stored, never
    // the clear, and keeps the new one as new.
    void autoDelRec_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("countsFail");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<QStringList>("acknowledged");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("leftNew");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s: new", qPrintable(name))
                << dialect << false << false << false << QStringList{"00 00 00 00"} << 0 << 0;
            QTest::addRow("%s: all", qPrintable(name))
                << dialect << true << false << false << QStringList{"00 00 00 00"} << 0 << 0;
            QTest::addRow("%s: new, counts fail", qPrintable(name))
                << dialect << false << true << false << QStringList{} << 3 << 3;
            // The mark goes out, and the terminal, refusing everything by then, keeps the three
            // new.
            QTest::addRow("%s: all, counts fail", qPrintable(name))
                << dialect << true << true << false << QStringList{"02 00 00 03"} << 3 << 3;
            QTest::addRow("%s: new, a record made meanwhile", qPrintable(name))
                << dialect << false << false << true << QStringList{"02 00 00 03"} << 4 << 1;
            QTest::addRow("%s: all, a record made meanwhile", qPrintable(name))
                << dialect << true << false << true << QStringList{"02 00 00 03"} << 4 << 1;
        }
    }
    void autoDelRec() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(bool, all);
        QFETCH(bool, countsFail);
        QFETCH(bool, arrives);
        QFETCH(QStringList, acknowledged);
        QFETCH(int, left);
        QFETCH(int, leftNew);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 3);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db, true);
        sim::FaultPlan refuse;
        refuse.refuseStatus = 1;
        rig.job.progress = [&](int position, int maximum) {
            if (countsFail && position == maximum)
                m_sim->setFaults(kSeconds, refuse); // from here every command is refused
            // After the last block, before the count read that decides between the two.
            if (arrives && position == maximum && maximum > 0)
                test::addRecords(*m_sim, kSeconds, 1,
                                 QDateTime(QDate(2024, 3, 6), QTime(9, 0), Qt::UTC));
        };
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(all ? records::ReadAllRecords(session, rig.job)
                    : records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, protocol::Command::ReadRecordCounts).size(), 2);
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), acknowledged);
        QCOMPARE(m_sim->state(kSeconds)->records.size(), left);
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), leftNew);
        QCOMPARE(test::column(*db, kCount), QStringList{"3"});
    }

    // The terminal sends 25 records under a count byte of 20. Every record that arrived is
    // stored, and the mark goes no further than the records stored in order from the first,
    // so no record is ever marked read without being stored.
    void countByteBelowData_data() {
        TAVREL_DIALECT_COLUMN();
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
            QTest::addRow("%s", qPrintable(test::DialectName(dialect))) << dialect;
    }
    void countByteBelowData() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 26);
        sim::FaultPlan shortCount;
        shortCount.shortCountRecordReads = 1;
        m_sim->setFaults(kSeconds, shortCount);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::column(*db, kCount), QStringList{"26"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords),
                 QStringList{"02 00 00 19"});
        QCOMPARE(test::readButNotStored(*m_sim, kSeconds, *db), QStringList{});

        // What was left new comes again and is marked; nothing is stored twice.
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), 0);
        QCOMPARE(test::column(*db, kCount), QStringList{"26"});
        QCOMPARE(test::readButNotStored(*m_sim, kSeconds, *db), QStringList{});
    }

    // A download of new records that loses the terminal after its first block marks that
    // block read, and the next download goes on with the rest instead of starting again.
    void brokenDownloadResumes_data() { countByteBelowData_data(); }
    void brokenDownloadResumes() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 60);
        sim::FaultPlan breakAfterFirstBlock;
        breakAfterFirstBlock.recordReadsBeforeFault = 1;
        breakAfterFirstBlock.silentRecordReads = 1;
        m_sim->setFaults(kSeconds, breakAfterFirstBlock);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QStringList heardAtSync;
        {
            const auto forget = hearAtEachSync(heardAtSync);
            QVERIFY(!records::ReadNewRecords(session, rig.job));
        }
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords),
                 QStringList{"02 00 00 19"});
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), 35);
        if (dialect == app::SqlDialect::Sqlite) // on disk before the mark
            QVERIFY2(heardAtSync.contains("2/0"), qPrintable(heardAtSync.join(u' ')));

        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ReadRecords),
                 (QStringList{"02 19", "00 19", "02 19", "00 0a"}));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords),
                 (QStringList{"02 00 00 19", "02 00 00 23"}));
        QCOMPARE(test::column(*db, kCount), QStringList{"60"});
        QCOMPARE(test::readButNotStored(*m_sim, kSeconds, *db), QStringList{});
    }

    // Blocks commit without syncing; one synced commit puts everything on disk after the
    // last block and before the terminal hears the mark, also when that download stored
    // nothing new (every record came again).
    void durableBeforeMark_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("mark");
        QTest::newRow("new records") << "new" << 4 << "02 00 00 64";
        QTest::newRow("all records") << "all" << 4 << "02 00 00 64";
        QTest::newRow("test read") << "test read" << 1 << "02 00 00 19";
    }
    void durableBeforeMark() {
        QFETCH(QString, operation);
        QFETCH(int, blocks);
        QFETCH(QString, mark);
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 100);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        const auto download = [&] {
            if (operation == QLatin1String("all"))
                return records::ReadAllRecords(session, rig.job);
            if (operation == QLatin1String("test read"))
                return records::ReadOneNewBlock(session, rig.job);
            return records::ReadNewRecords(session, rig.job);
        };
        // What the terminal had heard at each sync: record reads and marks.
        QStringList heardAtSync;
        const auto forget = hearAtEachSync(heardAtSync);
        QVERIFY(download());
        const QString afterFirst = QStringLiteral("%1/0").arg(blocks);
        QVERIFY2(heardAtSync.contains(afterFirst), qPrintable(heardAtSync.join(u' ')));
        QVERIFY2(heardAtSync.size() < blocks || blocks == 1, qPrintable(heardAtSync.join(u' ')));

        // The same records once more, all of them already stored.
        m_sim->updateState(kSeconds, [](sim::SimTerminalState& state) {
            for (sim::SimRecord& record : state.records)
                record.isNew = true;
        });
        heardAtSync.clear();
        QVERIFY(download());
        const QString afterSecond = QStringLiteral("%1/1").arg(2 * blocks);
        QVERIFY2(heardAtSync.contains(afterSecond), qPrintable(heardAtSync.join(u' ')));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), (QStringList{mark, mark}));
        QCOMPARE(test::column(*db, kCount), QStringList{QString::number(blocks * 25)});
    }

    // The database refuses a record of the second block as a full disk or a lost server
    // would: the first block stays stored, the terminal hears no mark and no clear, and the
    // next download brings every record. With four blocks, the blocks after the refused one
    // may be fetched before the refusal is known; none of them is stored.
    void refusedStoreKeepsRecordsNew_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<bool>("autoDelRec");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("mark");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s: mark", qPrintable(name)) << dialect << false << 30 << "02 00 00 1e";
            QTest::addRow("%s: clear", qPrintable(name)) << dialect << true << 30 << "00 00 00 00";
            QTest::addRow("%s: mark, four blocks", qPrintable(name))
                << dialect << false << 100 << "02 00 00 64";
        }
    }
    void refusedStoreKeepsRecordsNew() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(bool, autoDelRec);
        QFETCH(int, records);
        QFETCH(QString, mark);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        QVERIFY(test::refuseRecordsOf(*db, QStringLiteral("127")));
        test::addRecords(*m_sim, kSeconds, records);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db, autoDelRec);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(!records::ReadNewRecords(session, rig.job));
        QCOMPARE(rig.view.lines, QStringList{"1[T1]读取考勤记录失败"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), QStringList{});
        QCOMPARE(test::column(*db, kCount), QStringList{"25"});
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), records);

        QVERIFY(test::acceptRecordsAgain(*db));
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::column(*db, kCount), QStringList{QString::number(records)});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), QStringList{mark});
    }

    // The terminal table cannot be read when the download starts, so a terminal's forced
    // status (`RecStatus` 2: every record a sign-out) is unknown: rather than stored with
    // the status the terminal reported, nothing is stored, the line says why, and the
    // terminal hears no mark and keeps every record new.
    void unreadableTerminalTableStoresNothing_data() {
        TAVREL_DIALECT_COLUMN();
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
            QTest::addRow("%s", qPrintable(test::DialectName(dialect))) << dialect;
    }
    void unreadableTerminalTableStoresNothing() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        QVERIFY(test::exec(*db, QStringLiteral("Insert into FingerClient(Clientid,ClientName,"
                                               "ClientNumber,RecStatus) values('%1','T','1',2)")
                                    .arg(kSeconds)));
        QVERIFY(
            test::exec(*db, QStringLiteral("ALTER TABLE FingerClient RENAME TO FingerClientAway")));
        test::addRecords(*m_sim, kSeconds, 3);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db, true);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(!records::ReadNewRecords(session, rig.job));
        QCOMPARE(rig.view.lines,
                 QStringList{"1[T1]无法读取终端列表，终端设定的考勤状态不明，记录没有保存"});
        QCOMPARE(test::column(*db, kCount), QStringList{"0"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), QStringList{});
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSeconds)), 3);
    }

    void storedValues_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<std::uint32_t>("timeValue");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("recStatus");
        QTest::addColumn<QString>("stored");
        // The legacy value that decodes to 2013-01-01 10:00:00 before the calendar's shift.
        std::uint32_t shifted = 0;
        for (std::uint32_t days = 4700; days < 4800 && !shifted; ++days) {
            const std::uint32_t value = days * 86400 + 10 * 3600;
            if (protocol::DecodeRecordTime(value, protocol::RecordTimeEncoding::Legacy) ==
                QDateTime(QDate(2012, 12, 31), QTime(10, 0), Qt::UTC))
                shifted = value;
        }
        QVERIFY(shifted);
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s: seconds 86400", qPrintable(name))
                << dialect << kSeconds << 86400U << 0 << 0 << "2000-01-03 00:00:00|I";
            QTest::addRow("%s: legacy 2013-01-01 shift", qPrintable(name))
                << dialect << kLegacy << shifted << 1 << 0 << "2012-12-31 10:00:00|O";
            QTest::addRow("%s: RecStatus 2", qPrintable(name))
                << dialect << kSeconds << 86400U << 5 << 2 << "2000-01-03 00:00:00|O";
            QTest::addRow("%s: RecStatus 1", qPrintable(name))
                << dialect << kSeconds << 86400U << 5 << 1 << "2000-01-03 00:00:00|I";
            QTest::addRow("%s: unknown status", qPrintable(name))
                << dialect << kSeconds << 86400U << 16 << 0 << "2000-01-03 00:00:00|";
        }
    }
    void storedValues() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(std::uint32_t, serial);
        QFETCH(std::uint32_t, timeValue);
        QFETCH(int, status);
        QFETCH(int, recStatus);
        QFETCH(QString, stored);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = openDatabase(dialect);
        QVERIFY(db);
        QVERIFY(test::exec(*db, QStringLiteral("Insert into FingerClient(Clientid,ClientName,"
                                               "ClientNumber,RecStatus) values('%1','T','%1',%2)")
                                    .arg(serial)
                                    .arg(recStatus)));
        m_sim->updateState(serial, [&](sim::SimTerminalState& state) {
            protocol::AttendanceRecord record;
            record.userid = 42;
            record.checkTime = timeValue;
            record.attFlag = 1;
            record.status = std::uint8_t(status);
            sim::AppendRecord(state, record);
        });
        test::DownloadRig rig(m_home.path(), m_address[serial], serial, *db);
        QVERIFY(rig.connect(serial == kSeconds));
        auto session = rig.session();
        QVERIFY(records::ReadNewRecords(session, rig.job));
        const QStringList times = test::column(*db, "Select CheckTime from Checkinout");
        const QStringList types = test::column(*db, "Select CheckType from Checkinout");
        QCOMPARE(times.size(), 1);
        QCOMPARE(times.first() + u'|' + types.first(), stored);
        QCOMPARE(test::column(*db, "Select Sensorid from Checkinout"),
                 QStringList{QString::number(serial)});
    }

    // A monitor sees each record once, after its block is committed, with the block size
    // asked for; the quiet lines stay out of the pane and `AutoDelRec` does not clear.
    void monitorSeesNewRecordsOnce() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        struct Monitor : records::RecordMonitor {
            QStringList seen;
            void recordStored(const records::StoredRecord& record, int asked) override {
                seen << QStringLiteral("%1/%2/%3")
                            .arg(record.row.userid)
                            .arg(asked)
                            .arg(record.statusEntry ? record.statusEntry->statusText : QString());
            }
        } monitor;
        test::addRecords(*m_sim, kSeconds, 2);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db, true);
        rig.storage.setMonitor(&monitor);
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QVERIFY(records::ReadAllRecords(session, rig.job)); // the same records again
        // Status 0 by its meaning, as a new database names it.
        QCOMPARE(monitor.seen, (QStringList{"100/2/签到", "101/2/签到"}));
        QCOMPARE(rig.view.lines, QStringList{"1[T1]读取考勤记录完成，记录总数：2 ，读取成功：2 "});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords).first(),
                 QStringLiteral("02 00 00 02"));
    }

    // Blocks stored while the terminal takes its time with the next one are committed once
    // their time in a group is up, rather than holding the database until the next block:
    // another connection sees them while the download still waits.
    void groupCommittedWhileWaiting() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 50);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        const auto other =
            app::OpenDatabase(QStringLiteral("sqlite:") + db->database().databaseName(), {});
        QVERIFY2(other.ok(), qPrintable(other.error));
        QStringList seenWhileWaiting;
        rig.job.progress = [&](int position, int) {
            if (position != 25)
                return;
            QElapsedTimer waited;
            waited.start();
            do {
                QThread::msleep(20);
                seenWhileWaiting = test::column(*other.connection, kCount);
            } while (seenWhileWaiting != QStringList{"25"} && waited.elapsed() < 5000);
        };
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(records::ReadNewRecords(session, rig.job));
        QCOMPARE(seenWhileWaiting, QStringList{"25"});
        QCOMPARE(test::column(*other.connection, kCount), QStringList{"50"});
    }

    void stopBetweenBlocks() {
        TAVREL_REQUIRE_DIALECT(m_databases, app::SqlDialect::Sqlite);
        auto db = openDatabase(app::SqlDialect::Sqlite);
        QVERIFY(db);
        test::addRecords(*m_sim, kSeconds, 60);
        test::DownloadRig rig(m_home.path(), m_address[kSeconds], kSeconds, *db);
        rig.job.progress = [&rig](int position, int) {
            if (position >= 25)
                rig.running = false;
        };
        QVERIFY(rig.connect(true));
        auto session = rig.session();
        QVERIFY(!records::ReadNewRecords(session, rig.job));
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ReadRecords), QStringList{"02 19"});
        QCOMPARE(test::requestsOf(*m_sim, kSeconds, ClearOrMarkRecords), QStringList{});
        QVERIFY(rig.view.lines.isEmpty());
        // The block stored before the stop is committed: another connection sees it.
        const auto other =
            app::OpenDatabase(QStringLiteral("sqlite:") + db->database().databaseName(), {});
        QVERIFY2(other.ok(), qPrintable(other.error));
        QCOMPARE(test::column(*other.connection, kCount), QStringList{"25"});
    }
};

QTEST_GUILESS_MAIN(TestRecordDownload)
#include "test_record_download.moc"
