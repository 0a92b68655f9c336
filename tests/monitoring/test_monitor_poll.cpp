// Real-time monitoring's poll and the scheduled run against simulated terminals on real
// sockets and a real SQLite database: one terminal that makes a record every second, quiet
// ones with fixed records, a legacy one still due its record repair, and one nobody answers.
#include "../records/DownloadRig.h"
#include "engine/BackgroundDownloads.h"
#include "protocol/CommandCodes.h"

#include <QtTest>

using namespace tavrel;

namespace {

constexpr std::uint32_t kBusy = 11; // a record every second
// Long enough for the busy terminal's next record on a machine under load.
constexpr int kRecordWaitMs = 30000;
constexpr std::uint32_t kFixed = 12;  // the records a test gives it
constexpr std::uint32_t kSecond = 13; // the same, after kFixed in the list
constexpr std::uint32_t kLegacy = 14; // legacy time encoding, record repair not done

// A view that can act when a status text is shown, as an administrator pressing stop would.
class ActingView : public test::RecordingView {
public:
    std::function<void(const QString&)> onStatus;
    void setStatusText(const QString& text) override {
        test::RecordingView::setStatusText(text);
        if (onStatus)
            onStatus(text);
    }
};

} // namespace

class TestMonitorPoll : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    test::TestDatabases m_databases;
    QTemporaryDir m_home;
    engine::TerminalList m_items;

    // The runner, storage and session of one monitoring run over a fresh database.
    struct Rig {
        explicit Rig(const QString& home, std::unique_ptr<app::DatabaseConnection> database)
            : db(std::move(database)), link(test::fastSettings(), link::PortDirectory({}, {}),
                                            std::make_shared<link::FrameLog>(home)),
              runner(link, view), run(*db, *app::EnsureStatusRows(*db).table, false, view),
              session(*db, [this](const monitoring::MonitorRow& row, int) {
                  rows << row;
                  return true;
              }) {}
        std::unique_ptr<app::DatabaseConnection> db;
        ActingView view;
        link::TerminalLink link;
        engine::OperationRunner runner;
        engine::RecordRun run;
        QList<monitoring::MonitorRow> rows;
        monitoring::MonitorSession session;

        bool pass(engine::TerminalList& items) {
            return engine::RunMonitorPass(runner, link, run, session, items);
        }
    };

    // `before` runs on the fresh database before storage reads the terminal registry.
    std::unique_ptr<Rig> makeRig(const QString& before = {}) {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        if (!db || (!before.isEmpty() && !test::exec(*db, before)))
            return nullptr;
        return std::make_unique<Rig>(m_home.path(), std::move(db));
    }

    // The list with only these terminals checked.
    engine::TerminalList checkedOnly(const QList<std::uint32_t>& serials) const {
        engine::TerminalList items = m_items;
        for (app::TerminalItem& item : items)
            item.checked = serials.contains(item.record.clientid.toUInt());
        return items;
    }

    static QStringList storedPairs(const app::DatabaseConnection& db) {
        return test::column(db, QStringLiteral("Select Userid || ' ' || CheckTime from "
                                               "Checkinout order by Userid, CheckTime"));
    }
    static QStringList rowPairs(const QList<monitoring::MonitorRow>& rows) {
        QStringList pairs;
        for (const auto& row : rows)
            pairs << row.userid + u' ' + row.timeText();
        pairs.sort();
        return pairs;
    }

private slots:
    void initTestCase() {
        auto busy = test::simTerminal(kBusy, sim::Transport::Tcp);
        busy.firmware = QString::fromLatin1(test::kSecondsFirmware);
        busy.records.users = {1001, 1002};
        busy.records.intervalMs = 1000;
        auto fixed = test::simTerminal(kFixed, sim::Transport::Tcp);
        fixed.firmware = QString::fromLatin1(test::kSecondsFirmware);
        auto second = test::simTerminal(kSecond, sim::Transport::Tcp);
        second.firmware = QString::fromLatin1(test::kSecondsFirmware);
        auto legacy = test::simTerminal(kLegacy, sim::Transport::Tcp);
        legacy.firmware = QString::fromLatin1(test::kLegacyFirmware);
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{busy, fixed, second, legacy});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_items.push_back(test::recordTerminalItem(endpoint.serial, endpoint.address));
        m_items.push_back(
            test::recordTerminalItem(99, QStringLiteral("127.0.0.1:%1").arg(test::closedPort())));
    }
    void init() {
        for (const std::uint32_t serial : {kFixed, kSecond, kLegacy})
            test::resetTerminal(*m_sim, serial);
    }

    // Two polls, records made in between: every record new to the database is one row, with
    // its person, status and terminal, and the counters are what the rows' statuses add up to.
    void rowsAndCountersAfterTwoPolls() {
        const auto rig = makeRig();
        QVERIFY(rig);
        QVERIFY(test::exec(*rig->db, QStringLiteral("Insert into Dept(Deptid, DeptName, "
                                                    "SupDeptid) values(5, 'Sales', 0)")));
        QVERIFY(test::exec(*rig->db, QStringLiteral("Insert into Userinfo(Userid, Name, Deptid, "
                                                    "Duty) values('1001', 'Li', 5, 'Clerk')")));
        engine::TerminalList items = checkedOnly({kBusy, kFixed, 99});
        QVERIFY(engine::StartMonitoring(rig->session, rig->runner, rig->view));
        QCOMPARE(rig->session.userCount(), 1);
        // The busy terminal has made a record since the simulator started.
        QTRY_VERIFY_WITH_TIMEOUT(sim::NewRecordCount(*m_sim->state(kBusy)) > 0, kRecordWaitMs);

        QVERIFY(rig->pass(items));
        const qsizetype afterFirst = rig->rows.size();
        // The busy terminal makes at least one more record.
        QTRY_VERIFY_WITH_TIMEOUT(sim::NewRecordCount(*m_sim->state(kBusy)) > 0, kRecordWaitMs);
        const QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
        m_sim->updateState(kFixed, [&](sim::SimTerminalState& state) {
            sim::AddRecord(state, 3001, stamp, 1, 8);
            sim::AddRecord(state, 3002, stamp, 7, 5, 42);
        });
        QVERIFY(rig->pass(items));

        QVERIFY(afterFirst > 0);
        QVERIFY(rig->rows.size() > afterFirst + 2);
        QCOMPARE(rowPairs(rig->rows), storedPairs(*rig->db));
        int signIn = 0;
        for (const auto& row : rig->rows) {
            signIn += row.status == 0 ? 1 : 0;
            if (row.userid == QLatin1String("1001")) {
                QCOMPARE(row.name, QStringLiteral("Li"));
                QCOMPARE(row.department, QStringLiteral("Sales"));
                QCOMPARE(row.duty, QStringLiteral("Clerk"));
                QCOMPARE(row.terminalNo, int(kBusy));
                QCOMPARE(row.terminalName, QStringLiteral("T11"));
                QCOMPARE(row.attFlagName, QStringLiteral("指纹1"));
            } else if (row.userid == QLatin1String("3002")) {
                QCOMPARE(row.name, QString());
                QCOMPARE(row.status, 7);
                QCOMPARE(row.statusChar, QStringLiteral("7"));
                QCOMPARE(row.attFlagName, QStringLiteral("密码+指纹1"));
                QCOMPARE(row.workType, 42);
                QCOMPARE(row.serialNo, qint64(kFixed));
            }
        }
        QCOMPARE(rig->session.counts(), (monitoring::MonitorCounts{signIn, 1, 1}));
        // The terminals have forgotten only what is stored; the silent one is marked offline
        // every pass, the others reached.
        QCOMPARE(test::readButNotStored(*m_sim, kBusy, *rig->db), QStringList());
        QCOMPARE(
            rig->view.eventsStartingWith(QStringLiteral("mark:")),
            (QStringList{"mark:0:1", "mark:1:1", "mark:4:0", "mark:0:1", "mark:1:1", "mark:4:0"}));

        // The same records fetched again (their mark lost) add no row and no count.
        const auto counts = rig->session.counts();
        const qsizetype rows = rig->rows.size();
        m_sim->updateState(kFixed, [&](sim::SimTerminalState& state) {
            for (auto& record : state.records)
                record.isNew = true;
        });
        QVERIFY(rig->pass(items));
        QCOMPARE(rig->session.counts().signOut, counts.signOut);
        QCOMPARE(rig->session.counts().other, counts.other);
        QVERIFY(rig->rows.size() >= rows);
        QCOMPARE(rowPairs(rig->rows), storedPairs(*rig->db));
    }

    // The counters count the status a record is stored with: the terminal's `RecStatus`
    // (registry) overrides what it recorded.
    void countersFollowRecStatus_data() {
        QTest::addColumn<int>("recStatus");
        QTest::addColumn<QString>("statusChars");
        QTest::addColumn<int>("signIn");
        QTest::addColumn<int>("signOut");
        QTest::addColumn<int>("other");
        QTest::newRow("as recorded") << 0 << "I O 5" << 1 << 1 << 1;
        QTest::newRow("all sign-in") << 1 << "I I I" << 3 << 0 << 0;
        QTest::newRow("all sign-out") << 2 << "O O O" << 0 << 3 << 0;
    }
    void countersFollowRecStatus() {
        QFETCH(int, recStatus);
        QFETCH(QString, statusChars);
        QFETCH(int, signIn);
        QFETCH(int, signOut);
        QFETCH(int, other);
        const auto rig =
            makeRig(QStringLiteral("Insert into FingerClient(Clientid, ClientName, ClientNumber, "
                                   "Linkmode, RecStatus) values('%1', 'T%1', '%1', 1, %2)")
                        .arg(kFixed)
                        .arg(recStatus));
        QVERIFY(rig);
        const QDateTime first(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);
        m_sim->updateState(kFixed, [&](sim::SimTerminalState& state) {
            for (const int status : {0, 1, 5})
                sim::AddRecord(state, std::uint64_t(700 + status), first, std::uint8_t(status));
        });
        engine::TerminalList items = checkedOnly({kFixed});
        QVERIFY(engine::StartMonitoring(rig->session, rig->runner, rig->view));
        QVERIFY(rig->pass(items));
        QStringList chars;
        for (const auto& row : rig->rows)
            chars << row.statusChar;
        QCOMPARE(chars.join(u' '), statusChars);
        QCOMPARE(test::column(*rig->db,
                              QStringLiteral("Select CheckType from Checkinout order by Userid")),
                 statusChars.split(u' '));
        QCOMPARE(rig->session.counts(), (monitoring::MonitorCounts{signIn, signOut, other}));
    }

    // A terminal slow enough that its last block closes a group of blocks in storage: every
    // record of that block is shown too, in the same poll.
    void lastBlockOfASlowDownloadShown() {
        const auto rig = makeRig();
        QVERIFY(rig);
        sim::FaultPlan slow;
        slow.recordReadDelayMs = int(2 * records::kBlockGroupWindow.count());
        m_sim->setFaults(kFixed, slow);
        test::addRecords(*m_sim, kFixed, 26);
        engine::TerminalList items = checkedOnly({kFixed});
        QVERIFY(engine::StartMonitoring(rig->session, rig->runner, rig->view));
        QVERIFY(rig->pass(items));
        QCOMPARE(test::column(*rig->db, QStringLiteral("Select count(*) from Checkinout")),
                 QStringList{"26"});
        QCOMPARE(rig->rows.size(), 26);
        QCOMPARE(rig->session.counts().signIn, 26);
    }

    // What a download of new records writes, with monitoring off and on: while monitoring,
    // the quiet lines (unreachable terminal, counts, "no new records") are kept back; the lines
    // always written (a legacy terminal's full download during its repair) still appear. The
    // repair's "..." line has no time stamp and shows here as an empty line.
    void quietLines_data() {
        QTest::addColumn<bool>("monitoring");
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("off, new records")
            << false << kFixed << 3
            << QStringList{"12[T12]读取考勤记录...",
                           "12[T12]读取考勤记录完成，记录总数：3 ，读取成功：3 ",
                           "99[T99]读取考勤记录...", "99[T99]连接不到机器"};
        QTest::newRow("off, none") << false << kFixed << 0
                                   << QStringList{"12[T12]读取考勤记录...", "12[T12]没有新记录",
                                                  "99[T99]读取考勤记录...", "99[T99]连接不到机器"};
        QTest::newRow("monitoring, new records") << true << kFixed << 3 << QStringList{};
        QTest::newRow("monitoring, none") << true << kFixed << 0 << QStringList{};
        QTest::newRow("monitoring, legacy terminal in its repair")
            << true << kLegacy << 2
            << QStringList{"14[T14]读取考勤记录完成，记录总数：2 ，读取成功：2 ", ""};
        QTest::newRow("monitoring, legacy terminal without records")
            << true << kLegacy << 0 << QStringList{"", "14[T14]没有记录"};
    }
    void quietLines() {
        QFETCH(bool, monitoring);
        QFETCH(std::uint32_t, serial);
        QFETCH(int, records);
        QFETCH(QStringList, lines);
        const auto rig = makeRig();
        QVERIFY(rig);
        test::addRecords(*m_sim, serial, records);
        engine::TerminalList items = checkedOnly({serial, 99});
        if (monitoring) {
            QVERIFY(engine::StartMonitoring(rig->session, rig->runner, rig->view));
            QVERIFY(rig->pass(items));
            QCOMPARE(rig->rows.size(), qsizetype(records));
        } else {
            rig->runner.runBatch(rig->run.handlers.readNew(), items);
        }
        QCOMPARE(rig->view.lines, lines);
        QCOMPARE(test::column(*rig->db, QStringLiteral("Select count(*) from Checkinout")),
                 QStringList{QString::number(records)});
    }

    // A stop during a pass ends it before the next terminal, quietly; monitoring stays on and
    // the next pass brings what the stopped one left.
    void stopWhileMonitoring() {
        const auto rig = makeRig();
        QVERIFY(rig);
        test::addRecords(*m_sim, kFixed, 30);
        test::addRecords(*m_sim, kSecond, 4, QDateTime(QDate(2024, 4, 1), QTime(9, 0), Qt::UTC));
        engine::TerminalList items = checkedOnly({kFixed, kSecond});
        rig->view.onStatus = [&](const QString& text) {
            if (text.startsWith(QLatin1String("12[T12]")))
                rig->runner.stop();
        };
        QVERIFY(engine::StartMonitoring(rig->session, rig->runner, rig->view));
        QVERIFY(rig->pass(items));
        QCOMPARE(rig->view.lines, QStringList());
        QCOMPARE(rig->view.eventsStartingWith(QStringLiteral("status:")).last(),
                 QStringLiteral("status:结束当前操作"));
        QCOMPARE(test::requestsOf(*m_sim, kFixed, protocol::Command::ReadRecords), QStringList());
        QCOMPARE(m_sim->state(kSecond)->receivedCommands.size(), 0);
        QCOMPARE(rig->rows.size(), 0);
        QVERIFY(rig->session.on());

        rig->view.onStatus = {};
        QVERIFY(rig->pass(items));
        QCOMPARE(rig->rows.size(), 34);
        QCOMPARE(rig->session.counts().signIn, 34);
        QCOMPARE(rig->view.eventsStartingWith(QStringLiteral("status:")).last(),
                 QStringLiteral("status:读取考勤记录完成"));
        QCOMPARE(rig->view.lines, QStringList());
    }

    // While another operation holds the runner, a poll is skipped without a word and the start
    // of monitoring is refused with the "Msg111" line.
    void skippedWhileAnOperationRuns() {
        const auto rig = makeRig();
        QVERIFY(rig);
        test::addRecords(*m_sim, kFixed, 3);
        engine::TerminalList items = checkedOnly({kFixed});
        QVERIFY(rig->runner.holdSelected(items, 1));
        QVERIFY(!engine::StartMonitoring(rig->session, rig->runner, rig->view));
        QVERIFY(!rig->session.on());
        QVERIFY(!rig->pass(items));
        rig->runner.releaseHeld();
        QCOMPARE(rig->view.lines, QStringList{"正在执行其他操作，本次定时下载被忽略！"});
        QCOMPARE(rig->view.eventsStartingWith(QStringLiteral("status:")), QStringList());
        QCOMPARE(test::requestsOf(*m_sim, kFixed, protocol::Command::ReadRecords), QStringList());
        QCOMPARE(rig->rows.size(), 0);
    }

    // The scheduled run takes every terminal of the list, checked or not, and writes every
    // line, from the start to the end.
    void scheduledRunTakesEveryTerminal() {
        const auto rig = makeRig();
        QVERIFY(rig);
        test::addRecords(*m_sim, kFixed, 3);
        engine::TerminalList items = checkedOnly({});
        items.erase(items.begin()); // the busy terminal's count would vary
        items.erase(items.begin() + 2);
        rig->runner.runBatch(rig->run.handlers.scheduled(), items);
        QCOMPARE(
            rig->view.lines,
            (QStringList{"读取考勤记录...", "12[T12]读取考勤记录...",
                         "12[T12]读取考勤记录完成，记录总数：3 ，读取成功：3 ",
                         "13[T13]读取考勤记录...", "13[T13]没有新记录", "99[T99]读取考勤记录...",
                         "99[T99]连接不到机器", "读取考勤记录完成"}));
        QCOMPARE(test::column(*rig->db, QStringLiteral("Select count(*) from Checkinout")),
                 QStringList{"3"});
    }
};

QTEST_GUILESS_MAIN(TestMonitorPoll)
#include "test_monitor_poll.moc"
