// The batch and selected-terminal patterns with simulated terminals on real sockets and
// pseudo-terminals, seen through a recording view.
#include "LinkFixture.h"
#include "RecordingView.h"
#include "engine/EngineThread.h"
#include "engine/OperationRunner.h"
#include "lease/TerminalLease.h"
#include "protocol/CommandCodes.h"
#include "terminal/TerminalCommands.h"
#include "terminal/TerminalInfo.h"

#include <QtTest>

using namespace tavrel;

namespace {

// Number and clientid are the same, and the name is "T" plus the number, so result lines read like
// "1[T1]初始化成功".
app::TerminalItem item(int number, const QString& address, int linkMode = app::kLinkModeNetwork) {
    app::TerminalRecord record;
    record.clientNumber = QString::number(number);
    record.clientid = QString::number(number);
    record.clientName = QStringLiteral("T%1").arg(number);
    record.linkMode = linkMode;
    record.ipAddress = address;
    return app::TerminalItemFromRecord(record, false);
}

// A lease that another program holds for some terminals, and that tells what was asked of it.
class FakeLease : public lease::TerminalLease {
public:
    // Serial numbers this lease reports as held by another holder.
    QSet<qint64> heldElsewhere;
    QStringList calls;
    // Each take is logged. A held serial gets Held with the holder pc9 and program 77; any other
    // gets Taken.
    lease::LeaseAttempt take(qint64 serial) override {
        lease::LeaseAttempt attempt;
        calls << QStringLiteral("take %1").arg(serial);
        if (heldElsewhere.contains(serial)) {
            attempt.outcome = lease::LeaseAttempt::Outcome::Held;
            attempt.holder = {QStringLiteral("pc9"), 77};
        } else {
            attempt.outcome = lease::LeaseAttempt::Outcome::Taken;
        }
        return attempt;
    }
    void release() override { calls << QStringLiteral("release"); }
};

} // namespace

// One simulator serves every slot and is started once: terminals 1 to 3 on TCP and 4 and 5 on
// pseudo-terminals. Their addresses are looked up by serial number.
class TestOperationRunner : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QMap<std::uint32_t, QString> m_address;

    engine::TerminalList threeTerminals() {
        return {item(1, m_address.value(1)), item(2, m_address.value(2)),
                item(3, m_address.value(3))};
    }

    struct Fixture {
        // Members are built in declaration order, so view and link exist before runner, which
        // takes both in this initialiser.
        explicit Fixture(const QString& home, link::LinkSettings settings = test::fastSettings())
            : link(settings, link::PortDirectory(settings.serialPorts, {}),
                   std::make_shared<link::FrameLog>(home)),
              runner(link, view) {}
        test::RecordingView view;
        link::TerminalLink link;
        engine::OperationRunner runner;
    };

    // Counts requests of one command that the simulated terminal got since init() last cleared its
    // log.
    int commandsReceived(std::uint32_t serial, std::uint8_t command) {
        const auto commands = m_sim->state(serial)->receivedCommands;
        return int(std::count_if(commands.begin(), commands.end(),
                                 [&](const auto& request) { return request.command == command; }));
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> configs;
        for (std::uint32_t serial : {1U, 2U, 3U})
            configs << test::simTerminal(serial, sim::Transport::Tcp);
        configs << test::simTerminal(4, sim::Transport::Pty)
                << test::simTerminal(5, sim::Transport::Pty);
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_address.insert(endpoint.serial, endpoint.address);
    }
    // Faults and command logs are reset before each slot, so counts and failures from one test
    // never reach the next.
    void init() {
        for (std::uint32_t serial = 1; serial <= 5; ++serial) {
            m_sim->setFaults(serial, {});
            m_sim->updateState(serial, [](sim::SimTerminalState& state) {
                state.receivedCommands.clear();
                state.initialisations = 0;
            });
        }
    }

    void nothingCheckedTouchesNothing() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        for (auto& terminal : items)
            terminal.checked = false;
        // Nothing is checked, so preparation stops at a notice, and no confirmation is shown.
        QVERIFY(!f.runner.prepareBatch(engine::InitialiseHandler(), items));
        QCOMPARE(f.view.events, QStringList{"notice:尚未选择考勤机！"});
    }

    void confirmationListsTheCheckedTerminals() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        items[1].checked = false;
        // Refusing the confirmation aborts the batch. The message lists only terminals 1 and 3 and
        // offers cancel as the default.
        f.view.answer = [](const QString&) { return false; };
        QVERIFY(!f.runner.prepareBatch(engine::InitialiseHandler(), items));
        QCOMPARE(f.view.events,
                 QStringList{"confirm:cancel:本操作将处理所有选择的机器：\r\n1[T1]\r\n3[T3]\r\n"
                             "确定要继续吗？"});
        QCOMPARE(commandsReceived(1, protocol::Command::InitialiseTerminal), 0);
    }

    void batchOverTerminalsWithOneUnreachable() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        // Terminal 2 points at a closed port. The batch goes on past it: marks 1, 0, 1, progress
        // 0/3 to 3/3, and a status counting 1 failure of 3.
        items[1].record.ipAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        QVERIFY(f.runner.prepareBatch(engine::InitialiseHandler(), items));
        f.runner.runBatch(engine::InitialiseHandler(), items);
        QCOMPARE(f.view.lines, (QStringList{"初始化考勤机...", "1[T1]初始化成功",
                                            "2[T2]连接不到机器", "3[T3]初始化成功"}));
        QCOMPARE(f.view.eventsStartingWith("mark:"),
                 (QStringList{"mark:0:1", "mark:1:0", "mark:2:1"}));
        QCOMPARE(f.view.eventsStartingWith("progress:"),
                 (QStringList{"progress:0/3", "progress:1/3", "progress:2/3", "progress:3/3"}));
        QCOMPARE(f.view.eventsStartingWith("status:"),
                 (QStringList{"status:初始化考勤机...",
                              "status:初始化考勤机完成，其中 1 台终端失败（共 3 台）"}));
        QCOMPARE(f.view.eventsStartingWith("stop:"), (QStringList{"stop:1", "stop:0"}));
        QCOMPARE(f.view.eventsStartingWith("controls:"),
                 (QStringList{"controls:7:0", "controls:7:1"}));
        // After the batch both the link and the runner are free for the next operation.
        QVERIFY(!f.link.LinkBusy());
        QVERIFY(!f.runner.operationRunning());
    }

    void terminalHeldByAnotherProgram_data() {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("batch") << false
                               << QStringList{"mark:0:1", "mark:1:0", "mark:2:1", "mark:3:0"};
        // In a background pass, held terminal 2 (index 1) gets no mark at all, while unreachable
        // terminal 4 is still marked 0.
        QTest::newRow("background pass") << true << QStringList{"mark:0:1", "mark:2:1", "mark:3:0"};
    }

    // Every turn is leased, from before the link opens until it closes (also when the connect
    // fails). A terminal another program has hears nothing and costs one line; a batch counts
    // it failed, a background pass leaves its mark as it was.
    void terminalHeldByAnotherProgram() {
        QFETCH(bool, background);
        QFETCH(QStringList, marks);
        Fixture f(m_home.path());
        FakeLease lease;
        lease.heldElsewhere = {2};
        f.runner.setLease(&lease);
        auto items = threeTerminals();
        // Terminal 4 points at a closed port, so its connect fails while it holds a lease.
        items.push_back(item(4, QStringLiteral("127.0.0.1:%1").arg(test::closedPort())));
        engine::BatchHandler handler = engine::InitialiseHandler();
        handler.quiet = background;
        f.runner.runBatch(handler, items);
        QCOMPARE(f.view.lines.filter(QStringLiteral("[T2]")),
                 QStringList{"2[T2]terminal in use by pc9, program 77"});
        QCOMPARE(f.view.eventsStartingWith("mark:"), marks);
        QCOMPARE(commandsReceived(2, protocol::Command::InitialiseTerminal), 0);
        QCOMPARE(commandsReceived(3, protocol::Command::InitialiseTerminal), 1);
        // Every taken lease is released, including the one for terminal 4 whose connect failed.
        // Held terminal 2 gets no release.
        QCOMPARE(lease.calls, (QStringList{"take 1", "release", "take 2", "take 3", "release",
                                           "take 4", "release"}));
    }

    // A stop during the second of three: the second finishes and keeps the mark it earned (a
    // terminal that answered was reached, one that answered nothing before the stop was not),
    // the third is left alone, and the batch ends with "Msg110".
    void stopDuringTheSecondTerminal_data() {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("secondMark");
        QTest::newRow("answered before the stop") << true << QStringLiteral("mark:1:1");
        QTest::newRow("nothing answered") << false << QStringLiteral("mark:1:0");
    }
    void stopDuringTheSecondTerminal() {
        QFETCH(bool, answered);
        QFETCH(QString, secondMark);
        Fixture f(m_home.path());
        auto items = threeTerminals();
        engine::BatchHandler handler = engine::InitialiseHandler();
        bool readFailed = false;
        // Terminal 2 may first get one real answer, then clicks stop and returns false. The view's
        // default answer confirms the stop.
        handler.operation = [&](terminal::TerminalSession& session) {
            if (session.item().record.clientNumber != QLatin1String("2"))
                return terminal::InitialiseTerminal(session);
            protocol::ReplyFrame reply;
            if (answered)
                readFailed = !session.request(protocol::Command::ReadRecordCounts, {}, reply);
            f.runner.stopClicked();
            return false;
        };
        f.runner.runBatch(handler, items);
        QVERIFY(!readFailed);
        QCOMPARE(f.view.lines, (QStringList{"初始化考勤机...", "1[T1]初始化成功", "结束当前操作"}));
        QCOMPARE(f.view.eventsStartingWith("mark:"), (QStringList{"mark:0:1", secondMark}));
        QCOMPARE(f.view.eventsStartingWith("confirm:"),
                 QStringList{"confirm:ok:确定要结束当前的操作吗？"});
        QCOMPARE(f.view.eventsStartingWith("status:").last(),
                 QStringLiteral("status:结束当前操作"));
        // The third terminal is never initialised after the stop.
        QCOMPARE(m_sim->state(3)->initialisations, 0);
    }

    // A job that walks no terminals (an export) runs under the flag with the stop button
    // enabled and the controls disabled; the stop ends its walk and everything is given back.
    void stoppableJobEndsAtTheStop() {
        Fixture f(m_home.path());
        int steps = 0;
        f.runner.runStoppable(
            [&](const std::atomic<bool>& running) {
                QVERIFY(f.runner.operationRunning());
                while (running && steps < 100) {
                    if (++steps == 3)
                        f.runner.stopClicked();
                }
            },
            engine::Control::Ribbon);
        QCOMPARE(steps, 3);
        QVERIFY(!f.runner.operationRunning());
        // The stop button is disabled twice, once by the confirmed stop and once when the job
        // ends, before the controls come back.
        QCOMPARE(f.view.events,
                 (QStringList{"controls:1:0", "stop:1", "confirm:ok:确定要结束当前的操作吗？",
                              "stop:0", "stop:0", "controls:1:1"}));
    }

    void clockCannotBeStopped() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        engine::BatchHandler handler = engine::SyncTimeHandler();
        // Stop is clicked on each terminal, but the clock handler is not stoppable: all three are
        // set and no confirmation is asked.
        handler.operation = [&](terminal::TerminalSession& session) {
            f.runner.stopClicked();
            return terminal::SetTerminalClock(session);
        };
        f.runner.runBatch(handler, items);
        QCOMPARE(f.view.lines, (QStringList{"同步考勤机时间...", "1[T1]同步时间成功",
                                            "2[T2]同步时间成功", "3[T3]同步时间成功"}));
        QVERIFY(f.view.eventsStartingWith("confirm:").isEmpty());
        QCOMPARE(f.view.eventsStartingWith("stop:"), (QStringList{"stop:0", "stop:0"}));
        QCOMPARE(f.view.eventsStartingWith("status:").last(),
                 QStringLiteral("status:同步考勤机完成"));
    }

    void refusedReplyGivesTheFailureLine() {
        sim::FaultPlan refuse;
        // Terminal 2 answers with refusal status 1, which counts as a failed time sync and leaves
        // its mark at 0.
        refuse.refuseStatus = 1;
        m_sim->setFaults(2, refuse);
        Fixture f(m_home.path());
        auto items = threeTerminals();
        f.runner.runBatch(engine::SyncTimeHandler(), items);
        QCOMPARE(f.view.lines.at(2), QStringLiteral("2[T2]同步时间失败"));
        QCOMPARE(f.view.eventsStartingWith("mark:"),
                 (QStringList{"mark:0:1", "mark:1:0", "mark:2:1"}));
        // The clock the terminal got is this PC's.
        QVERIFY(std::abs(m_sim->state(1)->clockOffsetMs) < 3000);
    }

    void busTerminalsArePausedFor() {
        auto settings = test::fastSettings();
        settings.delayTime = link::Milliseconds(400);
        // Serial port numbers 3 and 4 lead to the pseudo-terminals of simulated terminals 4 and 5,
        // and the items name those ports as their address.
        settings.serialPorts = {{3, m_address.value(4)}, {4, m_address.value(5)}};
        Fixture f(m_home.path(), settings);
        engine::TerminalList items{item(4, QStringLiteral("3"), app::kLinkModeRs485),
                                   item(5, QStringLiteral("4"), app::kLinkModeRs485)};
        QElapsedTimer clock;
        clock.start();
        f.runner.runBatch(engine::SyncTimeHandler(), items);
        // At 400 ms per bus terminal, two terminals take at least 800 ms.
        QVERIFY2(clock.elapsed() >= 800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.view.lines.mid(1), (QStringList{"4[T4]同步时间成功", "5[T5]同步时间成功"}));
    }

    // Model and firmware are read once per list load: a second command asks no more.
    void cachesSpareTheSecondRead() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        engine::BatchHandler handler = engine::InitialiseHandler();
        // Model and firmware reads are cached in the items, so the second batch over the same list
        // sends neither request again.
        handler.before = [](terminal::TerminalSession& session) {
            return terminal::ReadModelCached(session) &&
                   terminal::ReadFirmwareCached(session).has_value();
        };
        f.runner.runBatch(handler, items);
        f.runner.runBatch(handler, items);
        QCOMPARE(items[0].model, QStringLiteral("MK700"));
        QCOMPARE(items[0].firmware, QStringLiteral("V1.53 80"));
        QCOMPARE(commandsReceived(1, protocol::Command::ReadModel), 1);
        QCOMPARE(commandsReceived(1, protocol::Command::ReadTerminalInfo), 1);
        QCOMPARE(commandsReceived(1, protocol::Command::InitialiseTerminal), 2);
    }

    void failedReadBeforeTheOperationSkipsTheTerminal() {
        sim::FaultPlan refuse;
        // Terminal 1 refuses its model read, so the before step fails and the operation is skipped
        // for it alone; terminal 2 still initialises.
        refuse.refuseStatus = 3;
        m_sim->setFaults(1, refuse);
        Fixture f(m_home.path());
        auto items = threeTerminals();
        engine::BatchHandler handler = engine::InitialiseHandler();
        handler.before = terminal::ReadModelCached;
        f.runner.runBatch(handler, items);
        QCOMPARE(f.view.lines.at(1), QStringLiteral("1[T1]获取终端型号失败"));
        QCOMPARE(f.view.eventsStartingWith("mark:").first(), QStringLiteral("mark:0:0"));
        QCOMPARE(commandsReceived(1, protocol::Command::InitialiseTerminal), 0);
        QCOMPARE(commandsReceived(2, protocol::Command::InitialiseTerminal), 1);
    }

    // The desktop program runs the batch on the engine thread; the window's thread only waits.
    void runsOnTheEngineThread() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        engine::EngineThread engineThread;
        QThread* ranOn = nullptr;
        engine::BatchHandler handler = engine::InitialiseHandler();
        handler.operation = [&](terminal::TerminalSession& session) {
            ranOn = QThread::currentThread();
            // The sleep keeps the job running long enough for the busy check and the refused
            // second post.
            QThread::msleep(100);
            return terminal::InitialiseTerminal(session);
        };
        QVERIFY(engineThread.post([&] { f.runner.runBatch(handler, items); }));
        QVERIFY(engineThread.busy());
        QVERIFY(!engineThread.post([] {})); // one job at a time
        // Waits up to 10 seconds for the engine thread to finish the batch.
        QVERIFY(engineThread.waitIdle(10000));
        QCOMPARE(ranOn, engineThread.thread());
        QCOMPARE(f.view.eventsStartingWith("mark:"),
                 (QStringList{"mark:0:1", "mark:1:1", "mark:2:1"}));
    }

    void selectedTerminal() {
        Fixture f(m_home.path());
        auto items = threeTerminals();
        // The door handler asks no confirmation, and index 2 of the list is terminal 3.
        QVERIFY(f.runner.prepareSelected(engine::OpenDoorHandler()));
        QVERIFY(f.view.events.isEmpty()); // no confirmation for the door
        QVERIFY(f.runner.runSelected(engine::OpenDoorHandler(), items, 2));
        QCOMPARE(f.view.lines, QStringList{"3[T3]软件开门成功"});
        QCOMPARE(m_sim->state(3)->doorOpenings, 1);

        f.view.answer = [](const QString&) { return false; };
        // Clearing administrators asks first, and a refusal makes preparation return false.
        QVERIFY(!f.runner.prepareSelected(engine::ClearAdministratorsHandler()));
        QCOMPARE(f.view.events.last(),
                 QStringLiteral("confirm:cancel:确定要清除设备上的管理员吗？"));

        // Terminal 1 now points at a closed port, so opening its door fails with a failure line,
        // and its mark, set to 0, is the last event.
        items[0].record.ipAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        QVERIFY(!f.runner.runSelected(engine::OpenDoorHandler(), items, 0));
        QCOMPARE(f.view.lines.last(), QStringLiteral("1[T1]连接不到机器"));
        QCOMPARE(f.view.events.last(), QStringLiteral("mark:0:0"));
    }
};

// A QCoreApplication without a GUI hosts the sockets, pseudo-terminals and the engine thread.
QTEST_GUILESS_MAIN(TestOperationRunner)
#include "test_operation_runner.moc"
