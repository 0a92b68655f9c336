// Terminal health as operations leave it: simulated terminals over real TCP, a real runner
// with the programs' journal, on SQLite and on PostgreSQL; and the order of trouble.
#include "../records/DownloadRig.h"
#include "JournalRig.h"
#include "engine/OperationRunner.h"
#include "engine/RecordHandlers.h"
#include "fleet/FleetOrder.h"
#include "settings/MachineInfoFile.h"
#include "settings/SettingsOperations.h"
#include "settings/TerminalParameters.h"

#include <QtTest>

// Registers FleetRow with Qt's meta-type system for the data-driven slots below.
Q_DECLARE_METATYPE(tavrel::fleet::FleetRow)

using namespace tavrel;

namespace {

// Serials of the two simulated terminals; rowOf finds a terminal's fleet row by the decimal text
// of its serial in the row's number.
constexpr std::uint32_t kFront = 1001;
constexpr std::uint32_t kBack = 1002;

// Returns a pointer into `rows`, or nullptr when no row matches. The pointer does not outlive the
// vector, which is why rows are looked up again after each LoadFleet.
const fleet::FleetRow* rowOf(const std::vector<fleet::FleetRow>& rows, std::uint32_t serial) {
    const auto row = std::find_if(rows.begin(), rows.end(), [serial](const fleet::FleetRow& r) {
        return r.number == QString::number(serial);
    });
    return row == rows.end() ? nullptr : &*row;
}

// Times are counted back from one fixed moment, so the order does not depend on when the test
// runs. A negative number of hours leaves that time invalid, meaning never, and only the record
// capacity is set.
fleet::FleetRow sortRow(const QString& number, int contactHoursAgo, int streak, int newRecords,
                        int downloadHoursAgo, int records, std::optional<int> recordCapacity) {
    const QDateTime now(QDate(2026, 1, 10), QTime(12, 0));
    fleet::FleetRow row;
    row.number = number;
    if (contactHoursAgo >= 0)
        row.lastContact = now.addSecs(-3600 * contactHoursAgo);
    if (downloadHoursAgo >= 0)
        row.lastDownload = now.addSecs(-3600 * downloadHoursAgo);
    row.failureStreak = streak;
    protocol::RecordCounts counts;
    counts.RecordCount = records;
    counts.NewRecordCount = newRecords;
    row.counts = counts;
    row.capacity.records = recordCapacity;
    return row;
}

// A row whose last counts hold `users` and `records`, with the terminal's record alarm
// threshold when not 0.
fleet::FleetRow countsRow(int users, int records, int recordAlarm) {
    fleet::FleetRow row;
    protocol::RecordCounts counts;
    counts.UserCount = users;
    counts.RecordCount = records;
    row.counts = counts;
    // An alarm of 0 leaves recordAlarm empty, which the health slots treat as no alarm set.
    if (recordAlarm)
        row.recordAlarm = recordAlarm;
    return row;
}

} // namespace

// Runs operations through a real runner against two TCP terminals and reads back the health the
// journal wrote. The back terminal can be swapped for an unanswered port; the home folder holds
// the link's log and the machine info file.
class TestFleetHealth : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;
    std::unique_ptr<sim::Simulator> m_sim;
    // Endpoint of the front terminal at index 0 and of the back terminal at index 1.
    QString m_address[2];
    QTemporaryDir m_home;

    engine::TerminalList items(const app::DatabaseConnection& db, bool backReachable) {
        // A port with no listener: the back terminal is unreachable while its item points here.
        const QString ghost = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        engine::TerminalList list{
            test::recordTerminalItem(kFront, m_address[0]),
            test::recordTerminalItem(kBack, backReachable ? m_address[1] : ghost)};
        // Registers each terminal in FingerClient only when its number is not already there, so
        // calling items again does not duplicate the row; %1 serves as both id and number.
        for (const app::TerminalItem& item : list) {
            test::exec(db, QStringLiteral("INSERT INTO FingerClient (Clientid, ClientName, "
                                          "ClientNumber, Linkmode, IPaddress) SELECT '%1', '%2', "
                                          "'%1', 1, '' WHERE NOT EXISTS (SELECT 1 FROM "
                                          "FingerClient WHERE ClientNumber = '%1')")
                               .arg(item.record.clientNumber, item.record.clientName));
        }
        return list;
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> configs{test::simTerminal(kFront, sim::Transport::Tcp),
                                           test::simTerminal(kBack, sim::Transport::Tcp)};
        // Distinct counts for the front terminal, checked after its download.
        configs[0].counts.users = 40;
        configs[0].counts.fingerprints = 75;
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_address[0] = m_sim->endpoints()[0].address;
        m_address[1] = m_sim->endpoints()[1].address;
    }

    void successFailureAndRecovery_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    void successFailureAndRecovery() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        // Starts the front terminal from a known state with 30 records, whatever earlier rows of
        // this slot left behind.
        test::resetTerminal(*m_sim, kFront);
        test::addRecords(*m_sim, kFront, 30);

        test::JournalRig rig(m_home.path(), *db);
        engine::OperationRunner& runner = rig.runner;
        test::RecordingView& view = rig.view;
        engine::RecordRun run(*db, *app::EnsureStatusRows(*db).table, false, view);

        // The back terminal is away twice; the front one is downloaded.
        engine::TerminalList list = items(*db, false);
        // Two downloads: the front terminal succeeds both times, while the back terminal fails
        // twice, giving a streak of 2.
        runner.runBatch(run.handlers.readNew(), list);
        runner.runBatch(run.handlers.readNew(), list);
        auto rows = fleet::LoadFleet(*db);
        QVERIFY(rows);
        const fleet::FleetRow* front = rowOf(*rows, kFront);
        const fleet::FleetRow* back = rowOf(*rows, kBack);
        QVERIFY(front && back);
        QVERIFY(front->lastContact.isValid());
        QCOMPARE(front->failureStreak, 0);
        // The second download found nothing new: the last one brought no record.
        QVERIFY(front->lastDownload.isValid());
        QCOMPARE(front->lastDownloadCount, 0);
        QVERIFY(front->counts);
        QCOMPARE(front->counts->UserCount, 40);
        QCOMPARE(front->counts->FingerprintCount, 75);
        QCOMPARE(front->counts->RecordCount, 30);
        QCOMPARE(front->counts->NewRecordCount, 0);
        // A terminal that has only failed has no time of contact and no download.
        QVERIFY(!back->lastContact.isValid());
        QCOMPARE(back->failureStreak, 2);
        // Only the end of the failure text is checked: the terminal's number, its name in
        // brackets, and the "cannot reach" message.
        QVERIFY2(back->lastFailure.endsWith(QStringLiteral("1002[T1002]连接不到机器")),
                 qPrintable(back->lastFailure));
        QVERIFY(!back->lastDownload.isValid());

        // The back terminal is back: its streak ends; its records wait until downloaded.
        test::resetTerminal(*m_sim, kBack);
        test::addRecords(*m_sim, kBack, 7);
        // The same two terminals, with the back one now at its real address.
        list = items(*db, true);
        runner.runBatch(engine::SyncTimeHandler(), list);
        rows = fleet::LoadFleet(*db);
        back = rowOf(*rows, kBack);
        QCOMPARE(back->failureStreak, 0);
        QVERIFY(back->lastContact.isValid());
        QVERIFY(!back->counts); // setting the clock asks for no counts

        // readAll downloads the back terminal's 7 records, which readNew's previous failures never
        // reached.
        runner.runBatch(run.handlers.readAll(), list);
        rows = fleet::LoadFleet(*db);
        back = rowOf(*rows, kBack);
        QCOMPARE(back->lastDownloadCount, 7);
        QVERIFY(back->counts);
        QCOMPARE(back->counts->RecordCount, 7);
        QCOMPARE(back->counts->NewRecordCount, 0); // marked read after the download

        const engine::SelectedHandler readParameters{
            "params load", std::nullopt, [](terminal::TerminalSession& session) {
                return settings::ReadParameters(session).has_value();
            }};
        // The record alarm the terminal accepts, and then reports, is kept with the rest.
        settings::TerminalParameters parameters = settings::ButtonDefaultParameters();
        // A value distinct from the defaults, so finding it in the health row shows it came from
        // this write.
        parameters.recordAlarm = 2500;
        settings::MachineInfoFile file(settings::MachineInfoPath(m_home.path()));
        const engine::SelectedHandler writeParameters{
            "params write", std::nullopt, [&parameters, &file](terminal::TerminalSession& session) {
                return settings::WriteParameters(session, parameters, file);
            }};
        // The write alone stores the alarm in the front terminal's row.
        QVERIFY(runner.runSelected(writeParameters, list, 0));
        rows = fleet::LoadFleet(*db);
        QCOMPARE(rowOf(*rows, kFront)->recordAlarm, std::optional<int>(2500));
        // Clearing the stored alarm makes the following read the only thing that can put 2500
        // back.
        test::exec(*db, QStringLiteral("UPDATE FleetHealth SET RecordAlarm = NULL"));
        QVERIFY(runner.runSelected(readParameters, list, 0));
        rows = fleet::LoadFleet(*db);
        QCOMPARE(rowOf(*rows, kFront)->recordAlarm, std::optional<int>(2500));
    }

    // A database that refuses the health rows does not fail the operation, and says so once.
    void refusedWriteLeavesOperationAlone() {
        const auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        // Without the table, every health write for every terminal fails.
        QVERIFY(test::exec(*db, QStringLiteral("DROP TABLE FleetHealth")));
        test::JournalRig rig(m_home.path(), *db);
        engine::OperationRunner& runner = rig.runner;
        test::RecordingView& view = rig.view;
        engine::TerminalList list = items(*db, true);
        // Said once, however many terminals' rows are refused.
        QTest::ignoreMessage(QtWarningMsg,
                             "terminal health is not being kept: the database refused it");
        // Any further warning fails the test, so a second refusal message would be caught; the
        // single expected one is absorbed by ignoreMessage.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        runner.runBatch(engine::SyncTimeHandler(), list);
        // Both terminals still get their mark event from the view, so the refused writes did not
        // stop the sync.
        QCOMPARE(view.eventsStartingWith(QStringLiteral("mark:")),
                 (QStringList{QStringLiteral("mark:0:1"), QStringLiteral("mark:1:1")}));
    }

    void sortByTrouble_data() {
        // Rows are compared in the order SortByTrouble returns them.
        QTest::addColumn<std::vector<fleet::FleetRow>>("rows");
        QTest::addColumn<QStringList>("order");
        // number, contact hours ago (-1 never), streak, new records, download hours ago,
        // records, record capacity
        QTest::newRow("unreachable longest first, never reached before all")
            << std::vector<fleet::FleetRow>{sortRow("1", 0, 0, 0, 1, 0, {}),
                                            sortRow("2", 5, 1, 0, 5, 0, {}),
                                            sortRow("3", 50, 3, 0, 50, 0, {}),
                                            sortRow("4", -1, 1, 0, -1, 0, {})}
            << QStringList{"4", "3", "2", "1"};
        // Terminal 4 failed and comes first. Then come reachable terminals with new records,
        // longest since download first: 5 has never been downloaded, 3 was downloaded 30 hours ago
        // and 1 two hours ago. Terminal 2 has no new records and comes last despite 90 hours.
        QTest::newRow("records waiting longest after the unreachable")
            << std::vector<fleet::FleetRow>{sortRow("1", 0, 0, 5, 2, 10, {}),
                                            sortRow("2", 0, 0, 0, 90, 10, {}),
                                            sortRow("3", 0, 0, 1, 30, 10, {}),
                                            sortRow("4", 1, 2, 0, 1, 10, {}),
                                            sortRow("5", 0, 0, 9, -1, 10, {})}
            << QStringList{"4", "5", "3", "1", "2"};
        // Fill is records over record capacity: 950/1000 ahead of 500/1000 ahead of 100/1000. The
        // terminals with no capacity follow in number order, 2 before 9.
        QTest::newRow("fullest memory next, then by number")
            << std::vector<fleet::FleetRow>{sortRow("10", 0, 0, 0, 0, 100, 1000),
                                            sortRow("9", 0, 0, 0, 0, 0, {}),
                                            sortRow("3", 0, 0, 0, 0, 950, 1000),
                                            sortRow("2", 0, 0, 0, 0, 0, {}),
                                            sortRow("7", 0, 0, 0, 0, 500, 1000)}
            << QStringList{"3", "7", "10", "2", "9"};
    }
    void sortByTrouble() {
        QFETCH(std::vector<fleet::FleetRow>, rows);
        QFETCH(QStringList, order);
        QStringList sorted;
        for (const fleet::FleetRow& row : fleet::SortByTrouble(rows))
            sorted << row.number;
        QCOMPARE(sorted, order);
    }

    void memoryFill_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("userCapacity");
        QTest::addColumn<int>("recordAlarm");
        QTest::addColumn<double>("fill");
        // Counts against no capacity give a fill of 0.
        QTest::newRow("nothing set") << 10 << 10 << 0 << 0 << 0.0;
        QTest::newRow("users against capacity") << 90 << 10 << 100 << 0 << 0.9;
        // The record alarm is the terminal's warning, no capacity: it fills no memory.
        QTest::newRow("records past the alarm") << 10 << 1200 << 100 << 1000 << 0.1;
        // The fill is the largest share: users 50/100 = 0.5, while the records have no capacity.
        QTest::newRow("the larger share counts") << 50 << 1200 << 100 << 1000 << 0.5;
    }
    void memoryFill() {
        QFETCH(int, users);
        QFETCH(int, records);
        QFETCH(int, userCapacity);
        QFETCH(int, recordAlarm);
        QFETCH(double, fill);
        fleet::FleetRow row = countsRow(users, records, recordAlarm);
        // A capacity of 0 in the data means none is set.
        if (userCapacity)
            row.capacity.users = userCapacity;
        QCOMPARE(fleet::MemoryFill(row), fill);
    }

    // What the list says of a reached terminal: a full memory before records past the
    // terminal's own alarm, which is no capacity.
    void healthOfCounts_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("recordCapacity");
        QTest::addColumn<int>("recordAlarm");
        QTest::addColumn<int>("health");
        // The alarm counts from its value onward: 999 against 1000 is Ok, and exactly 1000 is
        // already RecordAlarm.
        QTest::newRow("below the alarm") << 999 << 0 << 1000 << int(fleet::Health::Ok);
        QTest::newRow("at the alarm") << 1000 << 0 << 1000 << int(fleet::Health::RecordAlarm);
        QTest::newRow("past the alarm") << 1200 << 0 << 1000 << int(fleet::Health::RecordAlarm);
        // 1200 of 1300 is about 92% full, and NearlyFull takes precedence over the record alarm.
        QTest::newRow("past the alarm, memory nearly full")
            << 1200 << 1300 << 1000 << int(fleet::Health::NearlyFull);
        QTest::newRow("no alarm set") << 1200 << 0 << 0 << int(fleet::Health::Ok);
    }
    void healthOfCounts() {
        QFETCH(int, records);
        QFETCH(int, recordCapacity);
        QFETCH(int, recordAlarm);
        QFETCH(int, health);
        fleet::FleetRow row = countsRow(0, records, recordAlarm);
        // A contact just now makes the row a reached terminal, so its counts decide its health.
        row.lastContact = QDateTime::currentDateTime();
        if (recordCapacity)
            row.capacity.records = recordCapacity;
        QCOMPARE(int(fleet::HealthOf(row)), health);
        // The text is the rounded percentage of record capacity; for example, 1200/1300 = 92.3
        // gives "92%", and no capacity gives "0%".
        QCOMPARE(fleet::MemoryUseText(row),
                 QStringLiteral("%1%").arg(recordCapacity ? qRound(100.0 * records / recordCapacity)
                                                          : 0));
    }
};

// Builds main without a GUI application.
QTEST_GUILESS_MAIN(TestFleetHealth)
#include "test_fleet_health.moc"
