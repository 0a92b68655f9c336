/*
 * Tests the TCP path of TerminalLink against one simulated terminal (serial 1) listening on
 * localhost. Each test gets a link from makeLink, which uses fast settings, a frame log in a
 * temporary folder and the simulator's address. init clears the simulator's faults before every
 * test, so only the faults a test sets itself apply. The tests check the error each failure ends
 * with, the time it takes, what the frame log holds, that a cleared running flag stops waits and
 * later calls, and that the link is released after every outcome.
 */
#include "LinkFixture.h"
#include "protocol/CommandCodes.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tavrel;
using link::LinkError;
namespace Command = protocol::Command;

// QTest::addColumn and QFETCH need these types registered with the meta-type system to carry them
// as test data.
Q_DECLARE_METATYPE(tavrel::sim::FaultPlan)
Q_DECLARE_METATYPE(tavrel::link::LinkError)

namespace {

// The read time-out of fastSettings() and the limit of an exchange with it; a failed exchange
// ends no earlier than its time-out, and under load perhaps a good deal later.
constexpr int kReadTimeoutMs = 1000;
// The overall limit of one exchange, which ends it even while single reads keep succeeding.
constexpr int kLimitMs = kReadTimeoutMs * link::kExchangeLimitFactor;
// The upper bound for a failing exchange: three limits plus 10 s of slack, so that a loaded
// machine does not fail the timing checks.
constexpr int kLateEndMs = 3 * kLimitMs + 10000;

} // namespace

// The simulator, the log folder and the address live for the whole test case; every test builds
// and drops its own link.
class TestTcpLink : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // The folder the FrameLog writes into; the log tests read today's file from it.
    QTemporaryDir m_home;
    QString m_address;

    // An empty PortDirectory is enough because TCP needs no serial ports; the default serial 1
    // matches the only simulated terminal.
    std::unique_ptr<link::TerminalLink> makeLink(link::LinkSettings settings = test::fastSettings(),
                                                 std::int64_t serial = 1) {
        auto terminal = std::make_unique<link::TerminalLink>(
            settings, link::PortDirectory(), std::make_shared<link::FrameLog>(m_home.path()));
        terminal->machineInfo().SerialNo = serial;
        terminal->machineInfo().LinkMode = link::Transport::Tcp;
        terminal->machineInfo().Address = m_address;
        return terminal;
    }

private slots:
    // One TCP terminal with serial 1; if it fails to start, the error text ends the whole test
    // case.
    void initTestCase() {
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(1, sim::Transport::Tcp)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_address = m_sim->endpoints().at(0).address;
        QVERIFY(m_address.startsWith(QStringLiteral("127.0.0.1:")));
    }
    // Every test starts from a terminal that answers normally, whatever the test before it set.
    void init() { m_sim->setFaults(1, sim::FaultPlan{}); }

    void initialiseIsExchangedAndLogged() {
        // Deleting today's log first lets the anchored pattern below see only this test's two
        // lines.
        QFile::remove(QDir(m_home.path()).filePath(link::LogFileName(QDate::currentDate())));
        auto terminal = makeLink();
        QVERIFY(terminal->ConnectTerminal());
        QVERIFY(terminal->machineInfo().Connected);
        protocol::ReplyFrame reply;
        QVERIFY(terminal->ExchangeFrame(test::requestFor(*terminal, Command::InitialiseTerminal),
                                        reply));
        QVERIFY(reply.answers(Command::InitialiseTerminal));
        terminal->DisconnectTerminal();
        QVERIFY(!terminal->LinkBusy());
        QVERIFY(!terminal->machineInfo().Connected);
        // The simulator counted exactly one initialisation, so the request went out once.
        QCOMPARE(m_sim->state(1)->initialisations, 1);

        const QString log = test::todaysLog(m_home.path());
        // One timestamped line for the request and one for the reply; the reply's last two bytes
        // are matched as any hex.
        static const QRegularExpression expected(QStringLiteral(
            "^\\d\\d:\\d\\d:\\d\\d  A5 00 00 00 01 4F 00 00 F5 C6\\r\\n A5 00 00 00 01 CF 00 00 "
            "00 [0-9A-F]{2} [0-9A-F]{2}\\r\\n$"));
        QVERIFY2(expected.match(log).hasMatch(), qPrintable(log));
    }

    // A second ConnectTerminal on a held link fails with Busy and must not close or spoil the open
    // connection.
    void secondConnectIsRefusedWhileHeld() {
        auto terminal = makeLink();
        QVERIFY(terminal->ConnectTerminal());
        QVERIFY(!terminal->ConnectTerminal());
        QCOMPARE(terminal->lastError(), LinkError::Busy);
        // The refused attempt left the open link alone.
        QVERIFY(terminal->LinkBusy());
        protocol::ReplyFrame reply;
        QVERIFY(terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply));
        terminal->DisconnectTerminal();
        // After a disconnect the link connects again, so the refused attempt left nothing held.
        QVERIFY(terminal->ConnectTerminal());
        terminal->DisconnectTerminal();
    }

    void failedConnectReleasesTheLink_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<LinkError>("error");
        // closedPort() gives a port nobody listens on, so the connect itself fails; port 99999
        // lies beyond 65535 and fails as a bad address.
        QTest::newRow("nobody listening") << QStringLiteral("127.0.0.1:%1").arg(test::closedPort())
                                          << qint64(1) << LinkError::ConnectFailed;
        QTest::newRow("bad address") << "127.0.0.1:99999" << qint64(1) << LinkError::BadAddress;
        // A serial of 0x100000001 needs 33 bits; its address is left empty so that the simulator's
        // valid address stays.
        QTest::newRow("serial beyond 32 bits")
            << QString() << qint64(0x100000001LL) << LinkError::SerialNotAddressable;
    }
    void failedConnectReleasesTheLink() {
        QFETCH(QString, address);
        QFETCH(qint64, serial);
        QFETCH(LinkError, error);
        auto terminal = makeLink(test::fastSettings(), serial);
        // An empty address keeps the one makeLink set, so only the serial can cause the failure.
        if (!address.isEmpty())
            terminal->machineInfo().Address = address;
        QVERIFY(!terminal->ConnectTerminal());
        QCOMPARE(terminal->lastError(), error);
        // Whatever the failure, the link is neither busy nor marked connected afterwards.
        QVERIFY(!terminal->LinkBusy());
        QVERIFY(!terminal->machineInfo().Connected);
    }

    void awkwardRepliesAreReceived_data() {
        QTest::addColumn<sim::FaultPlan>("faults");
        sim::FaultPlan noise;
        noise.noise = QByteArray::fromHex("00 11 22"); // over TCP a stray A5 would start a frame
        noise.pieceSize = 3;
        noise.pieceGapMs = 20;
        QTest::newRow("noise, then the reply in pieces") << noise;
        sim::FaultPlan interim;
        interim.interimReplies = 2;
        interim.interimGapMs = 300;
        QTest::newRow("two interim replies") << interim;
        sim::FaultPlan slow;
        // 1500 ms exceeds the 1000 ms read time-out, so the exchange must survive one failed read
        // and take the reply on the next.
        slow.delayMs = 1500; // one read time-out passes, the next read gets the reply
        QTest::newRow("slower than one read time-out") << slow;
    }
    void awkwardRepliesAreReceived() {
        QFETCH(sim::FaultPlan, faults);
        m_sim->setFaults(1, faults);
        auto terminal = makeLink();
        QVERIFY(terminal->ConnectTerminal());
        protocol::ReplyFrame reply;
        QVERIFY2(terminal->ExchangeFrame(test::requestFor(*terminal, Command::ReadModel), reply),
                 qPrintable(terminal->lastErrorText()));
        QVERIFY(reply.answers(Command::ReadModel));
        // The simulated terminal's model data starts with "MK700", which shows the whole reply
        // came through in order.
        QCOMPARE(reply.data().first(5), QByteArrayView("MK700"));
        terminal->DisconnectTerminal();
    }

    void failedExchanges_data() {
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::addColumn<LinkError>("error");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        sim::FaultPlan badCrc;
        badCrc.badCrc = true;
        // Bad CRC and a dropped connection end the exchange at once, well under a second, with no
        // waiting for time-outs.
        QTest::newRow("bad crc") << badCrc << LinkError::BadCrc << 0 << 1000;
        sim::FaultPlan drop;
        drop.dropConnection = true;
        QTest::newRow("dropped") << drop << LinkError::ConnectionDropped << 0 << 1000;
        // Three read time-outs of 1 s each; read errors are not reset by the interim replies.
        sim::FaultPlan silent;
        silent.silent = true;
        QTest::newRow("silent") << silent << LinkError::Timeout << 2900 << kLateEndMs;
        sim::FaultPlan dribble;
        dribble.interimReplies = 3;
        // Each 1200 ms gap exceeds the 1 s read time-out, so every gap adds a read error until the
        // exchange fails.
        dribble.interimGapMs = 1200;
        QTest::newRow("interim replies do not reset read errors")
            << dribble << LinkError::Timeout << 2900 << kLateEndMs;
        sim::FaultPlan otherSerial;
        // Replies addressed to serial 2 are not taken by a link for serial 1, so it fails by
        // time-out as if the terminal were silent.
        otherSerial.answerToSerial = 2;
        QTest::newRow("answers another serial only")
            << otherSerial << LinkError::Timeout << 2900 << kLateEndMs;
        // No read times out, yet the exchange ends at its limit.
        sim::FaultPlan endless;
        endless.endlessInterimReplies = true;
        endless.interimGapMs = 200;
        QTest::newRow("interim replies without end")
            << endless << LinkError::Timeout << kLimitMs - 100 << kLateEndMs;
        sim::FaultPlan byteByByte;
        byteByByte.pieceSize = 1;
        byteByByte.pieceGapMs = 500; // the 11 bytes of the answer would take 5 s
        // Each 500 ms gap is under the read time-out, so only the exchange limit ends it, as with
        // the endless interim replies.
        QTest::newRow("one byte every 0.5 s")
            << byteByByte << LinkError::Timeout << kLimitMs - 100 << kLateEndMs;
    }
    void failedExchanges() {
        QFETCH(sim::FaultPlan, faults);
        QFETCH(LinkError, error);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        m_sim->setFaults(1, faults);
        // Starting the log afresh makes the line count below refer to this exchange alone.
        QFile::remove(QDir(m_home.path()).filePath(link::LogFileName(QDate::currentDate())));
        auto terminal = makeLink();
        QVERIFY(terminal->ConnectTerminal());
        protocol::ReplyFrame reply;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply));
        const auto elapsed = clock.elapsed();
        QCOMPARE(terminal->lastError(), error);
        QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
        // A failed exchange leaves the reply empty.
        QCOMPARE(reply.size(), 0);
        terminal->DisconnectTerminal();
        // The request is logged, the refused reply is not.
        QCOMPARE(test::todaysLog(m_home.path()).count(QStringLiteral("\r\n")), 1);
    }

    // A stop while the link waits ends the exchange long before its limit (a minute here), and
    // nothing more goes out or connects after it.
    void stopEndsTheWait() {
        sim::FaultPlan endless;
        endless.endlessInterimReplies = true;
        m_sim->setFaults(1, endless);
        auto settings = test::fastSettings();
        // A 20 s read time-out makes the exchange limit large, so ending well before it shows that
        // the stop ended the wait.
        settings.netReadTimeout = link::Milliseconds(20000);
        auto terminal = makeLink(settings);
        std::atomic<bool> running{true};
        // ExchangeStoppedWhileWaiting clears this flag while the link waits for the reply.
        terminal->setRunningFlag(&running);
        QVERIFY(terminal->ConnectTerminal());
        const auto stopped =
            test::ExchangeStoppedWhileWaiting(*terminal, *m_sim, Command::OpenDoor, running);
        QVERIFY(!stopped.exchanged);
        QCOMPARE(stopped.error, LinkError::Stopped);
        QVERIFY2(stopped.afterStopMs < kLateEndMs &&
                     stopped.elapsedMs < settings.exchangeLimit(true).count(),
                 qPrintable(QStringLiteral("%1 ms after the stop").arg(stopped.afterStopMs)));
        protocol::ReplyFrame reply;

        // Requests heard before the later calls; the count must not change, so the stopped link
        // sends nothing more.
        const int heard = test::RequestsHeard(*m_sim, 1, Command::OpenDoor);
        QVERIFY(!terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply));
        QCOMPARE(terminal->lastError(), LinkError::Stopped);
        terminal->DisconnectTerminal();
        // With the flag cleared, a new connect is refused as Stopped as well and leaves the link
        // released.
        QVERIFY(!terminal->ConnectTerminal());
        QCOMPARE(terminal->lastError(), LinkError::Stopped);
        QVERIFY(!terminal->LinkBusy());
        QCOMPARE(test::RequestsHeard(*m_sim, 1, Command::OpenDoor), heard);
    }

    // The engine runs operations on a worker thread without an event loop of its own.
    void usableFromAWorkerThread() {
        auto terminal = makeLink();
        bool exchanged = false;
        // QThread::create runs the lambda as the thread's body, with no event loop running on it;
        // the captured results are read only after wait() returns.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            if (!terminal->ConnectTerminal())
                return;
            protocol::ReplyFrame reply;
            exchanged =
                terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply) &&
                reply.answers(Command::OpenDoor);
            terminal->DisconnectTerminal();
        }));
        worker->start();
        // Ten seconds covers one connect and one exchange with fast settings; a false return fails
        // the test.
        QVERIFY(worker->wait(10000));
        QVERIFY(exchanged);
        QVERIFY(!terminal->LinkBusy());
    }

    void exchangeWithoutConnectFails() {
        auto terminal = makeLink();
        protocol::ReplyFrame reply;
        QVERIFY(!terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply));
        // Without ConnectTerminal there is nothing to exchange over, and the error says so rather
        // than reporting a time-out.
        QCOMPARE(terminal->lastError(), LinkError::NotConnected);
    }

    void unwritableLogDoesNotStopTheExchange() {
        QTemporaryDir dir;
        // A plain file named "Log" is passed as the log folder, so no log file can be created
        // under it.
        QFile blocker(dir.filePath(QStringLiteral("Log")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        link::TerminalLink terminal(test::fastSettings(), link::PortDirectory(),
                                    std::make_shared<link::FrameLog>(blocker.fileName()));
        terminal.machineInfo().SerialNo = 1;
        terminal.machineInfo().Address = m_address;
        QVERIFY(terminal.ConnectTerminal());
        protocol::ReplyFrame reply;
        // The exchange still succeeds and is answered although nothing could be logged.
        QVERIFY(terminal.ExchangeFrame(test::requestFor(terminal, Command::OpenDoor), reply));
        QVERIFY(reply.answers(Command::OpenDoor));
        terminal.DisconnectTerminal();
    }
};

// Builds main with a QCoreApplication; the moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTcpLink)
#include "test_tcp_link.moc"
