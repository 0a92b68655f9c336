#include "LinkFixture.h"
#include "protocol/CommandCodes.h"

#include <QtTest>

using namespace tavrel;
using link::LinkError;
namespace Command = protocol::Command;

Q_DECLARE_METATYPE(tavrel::sim::FaultPlan)

namespace {

// A terminal of its own for the faults that go on after the test: interim replies that only
// the next request ends, an answer still trickling in.
constexpr std::uint32_t kHostile = 404;

} // namespace

// The serial paths over real pseudo-terminals: fixed COM ports (9600 baud) and USB ports
// found by probing (57600 baud).
class TestSerialLink : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QMap<std::uint32_t, QString> m_pty; // serial number -> slave device

    std::unique_ptr<link::TerminalLink>
    makeLink(QMap<int, QString> ports, std::int64_t serial, link::Transport mode,
             link::LinkSettings settings = test::fastSettings()) {
        settings.serialPorts = ports;
        auto terminal =
            std::make_unique<link::TerminalLink>(settings, link::PortDirectory(ports, {}),
                                                 std::make_shared<link::FrameLog>(m_home.path()));
        terminal->machineInfo().SerialNo = serial;
        terminal->machineInfo().LinkMode = mode;
        return terminal;
    }

    void exchangeModel(link::TerminalLink& terminal) {
        protocol::ReplyFrame reply;
        QVERIFY2(terminal.ExchangeFrame(test::requestFor(terminal, Command::ReadModel), reply),
                 qPrintable(terminal.lastErrorText()));
        QVERIFY(reply.answers(Command::ReadModel));
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> terminals{test::simTerminal(101, sim::Transport::Pty),
                                             test::simTerminal(202, sim::Transport::Pty),
                                             test::simTerminal(301, sim::Transport::Pty),
                                             test::simTerminal(302, sim::Transport::Pty),
                                             test::simTerminal(kHostile, sim::Transport::Pty)};
        terminals[2].bus = terminals[3].bus = QStringLiteral("rs485");
        terminals[3].model = QStringLiteral("R40");
        m_sim = std::make_unique<sim::Simulator>(terminals);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_pty.insert(endpoint.serial, endpoint.address);
        QVERIFY(m_pty.value(101).startsWith(QStringLiteral("/dev/")));
    }
    void init() {
        for (const std::uint32_t serial : m_pty.keys())
            m_sim->setFaults(serial, sim::FaultPlan{});
    }

    void comPortExchange_data() {
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::newRow("clean") << sim::FaultPlan{};
        sim::FaultPlan noisy;
        noisy.noise = QByteArray::fromHex("00 A5 11"); // a piece of its own, not a frame start
        noisy.noiseGapMs = 50;
        noisy.pieceSize = 5;
        noisy.pieceGapMs = 30;
        QTest::newRow("noise piece, then the reply in pieces") << noisy;
        // Each gap is below the 1 s time-out, the whole answer takes longer: the time-out
        // counts again from the interim reply.
        sim::FaultPlan interim;
        interim.delayMs = 700;
        interim.interimReplies = 1;
        interim.interimGapMs = 700;
        QTest::newRow("interim reply restarts the time-out") << interim;
    }
    void comPortExchange() {
        QFETCH(sim::FaultPlan, faults);
        m_sim->setFaults(101, faults);
        auto terminal = makeLink({{3, m_pty.value(101)}}, 101, link::Transport::Serial);
        terminal->machineInfo().Address = QStringLiteral("3");
        QVERIFY2(terminal->ConnectTerminal(), qPrintable(terminal->lastErrorText()));
        exchangeModel(*terminal);
        terminal->DisconnectTerminal();
        QVERIFY(!terminal->LinkBusy());
    }

    // On an RS485 bus a terminal that answers after the time-out does so while the next
    // terminal is being asked; its reply must not pass for the next terminal's.
    void lateReplyOfAnotherTerminalOnTheBusIsPassedBy() {
        QCOMPARE(m_pty.value(301), m_pty.value(302));
        sim::FaultPlan late;
        late.delayMs = 1500; // half a time-out after the next terminal was asked
        m_sim->setFaults(301, late);
        sim::FaultPlan slow;
        slow.delayMs = 1000; // answers after the late reply, within its own time-out
        m_sim->setFaults(302, slow);
        const QMap<int, QString> bus{{5, m_pty.value(301)}};

        auto first = makeLink(bus, 301, link::Transport::Serial);
        first->machineInfo().Address = QStringLiteral("5");
        QVERIFY(first->ConnectTerminal());
        protocol::ReplyFrame reply;
        QVERIFY(!first->ExchangeFrame(test::requestFor(*first, Command::ReadModel), reply));
        QCOMPARE(first->lastError(), LinkError::Timeout);
        first->DisconnectTerminal();

        auto second = makeLink(bus, 302, link::Transport::Serial);
        second->machineInfo().Address = QStringLiteral("5");
        QVERIFY(second->ConnectTerminal());
        QVERIFY2(second->ExchangeFrame(test::requestFor(*second, Command::ReadModel), reply),
                 qPrintable(second->lastErrorText()));
        QCOMPARE(reply.bytes().sliced(1, 4).toByteArray().toHex(), QByteArray("0000012e"));
        QCOMPARE(reply.data().first(3), QByteArrayView("R40"));
        second->DisconnectTerminal();
    }

    // A silent terminal fails at the time-out; however a terminal keeps the line busy, the
    // exchange fails as a time-out at its limit. Under load perhaps a good deal later.
    void failedExchanges_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        sim::FaultPlan silent;
        silent.silent = true;
        // Ended by the silence, well before the exchange's limit.
        QTest::newRow("silent") << 101U << silent << 2000 << 1900
                                << 2000 * link::kExchangeLimitFactor;
        constexpr int kLimitMs = 1000 * link::kExchangeLimitFactor;
        sim::FaultPlan endless;
        endless.endlessInterimReplies = true;
        endless.interimGapMs = 200;
        QTest::newRow("interim replies without end")
            << kHostile << endless << 1000 << kLimitMs - 100 << 3 * kLimitMs + 10000;
        sim::FaultPlan byteByByte;
        byteByByte.pieceSize = 1;
        byteByByte.pieceGapMs = 500; // the 11 bytes of the answer would take 5 s
        QTest::newRow("one byte every 0.5 s")
            << kHostile << byteByByte << 1000 << kLimitMs - 100 << 3 * kLimitMs + 10000;
    }
    void failedExchanges() {
        QFETCH(std::uint32_t, serial);
        QFETCH(sim::FaultPlan, faults);
        QFETCH(int, timeoutMs);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        m_sim->setFaults(serial, faults);
        auto settings = test::fastSettings();
        settings.comResponseTimeout = link::Milliseconds(timeoutMs);
        auto terminal =
            makeLink({{3, m_pty.value(serial)}}, serial, link::Transport::Serial, settings);
        terminal->machineInfo().Address = QStringLiteral("3");
        QVERIFY(terminal->ConnectTerminal());
        protocol::ReplyFrame reply;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!terminal->ExchangeFrame(test::requestFor(*terminal, Command::OpenDoor), reply));
        const auto elapsed = clock.elapsed();
        QCOMPARE(terminal->lastError(), LinkError::Timeout);
        QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
        terminal->DisconnectTerminal();
    }

    // A stop while the link waits ends the exchange long before its limit (15 s here), and
    // nothing more goes out after it.
    void stopEndsTheWait() {
        sim::FaultPlan endless;
        endless.endlessInterimReplies = true;
        m_sim->setFaults(kHostile, endless);
        auto settings = test::fastSettings();
        settings.comResponseTimeout = link::Milliseconds(5000);
        auto terminal =
            makeLink({{3, m_pty.value(kHostile)}}, kHostile, link::Transport::Serial, settings);
        terminal->machineInfo().Address = QStringLiteral("3");
        std::atomic<bool> running{true};
        terminal->setRunningFlag(&running);
        QVERIFY(terminal->ConnectTerminal());
        const auto stopped =
            test::ExchangeStoppedWhileWaiting(*terminal, *m_sim, Command::ReadModel, running);
        QVERIFY(!stopped.exchanged);
        QCOMPARE(stopped.error, LinkError::Stopped);
        QVERIFY2(stopped.elapsedMs < settings.exchangeLimit(false).count(),
                 qPrintable(QStringLiteral("%1 ms after the stop").arg(stopped.afterStopMs)));
        protocol::ReplyFrame reply;
        const int heard = test::RequestsHeard(*m_sim, kHostile, Command::ReadModel);
        QVERIFY(!terminal->ExchangeFrame(test::requestFor(*terminal, Command::ReadModel), reply));
        QCOMPARE(terminal->lastError(), LinkError::Stopped);
        terminal->DisconnectTerminal();
        QCOMPARE(test::RequestsHeard(*m_sim, kHostile, Command::ReadModel), heard);
    }

    // Only the exchanges after the first wait for the bus pause. The pause is long enough that
    // a first exchange slowed down by a busy machine still ends before it.
    void busPauseBetweenCommands() {
        auto settings = test::fastSettings();
        settings.delayTime = link::Milliseconds(3000);
        auto terminal = makeLink({{3, m_pty.value(101)}}, 101, link::Transport::Serial, settings);
        terminal->machineInfo().Address = QStringLiteral("3");
        QVERIFY(terminal->ConnectTerminal());
        QElapsedTimer clock;
        clock.start();
        exchangeModel(*terminal);
        const auto first = clock.restart();
        exchangeModel(*terminal);
        const auto second = clock.elapsed();
        QVERIFY2(first < settings.delayTime.count() && second >= settings.delayTime.count(),
                 qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
        terminal->DisconnectTerminal();
    }

    void unknownComPortFails() {
        auto terminal = makeLink({{3, m_pty.value(101)}}, 101, link::Transport::Serial);
        terminal->machineInfo().Address = QStringLiteral("7");
        QVERIFY(!terminal->ConnectTerminal());
        QCOMPARE(terminal->lastError(), LinkError::BadAddress);
        QVERIFY(!terminal->LinkBusy());
    }

    // Two USB terminals, each answering only its own serial number: whatever numbers their
    // ports get, each is found on its own.
    void usbTerminalsAreFoundOnTheirOwnPorts_data() {
        QTest::addColumn<int>("portOf101");
        QTest::addColumn<int>("portOf202");
        QTest::newRow("101 listed first") << 3 << 4;
        QTest::newRow("202 listed first") << 4 << 3;
    }
    void usbTerminalsAreFoundOnTheirOwnPorts() {
        QFETCH(int, portOf101);
        QFETCH(int, portOf202);
        const QMap<int, QString> ports{{portOf101, m_pty.value(101)},
                                       {portOf202, m_pty.value(202)}};
        for (const std::uint32_t serial : {101U, 202U}) {
            auto terminal = makeLink(ports, serial, link::Transport::Usb);
            QVERIFY2(terminal->ConnectTerminal(), qPrintable(terminal->lastErrorText()));
            QCOMPARE(terminal->machineInfo().Address,
                     QString::number(serial == 101 ? portOf101 : portOf202));
            exchangeModel(*terminal);
            terminal->DisconnectTerminal();
        }
    }

    void usbWithoutPortsFailsAtOnce() {
        auto terminal = makeLink({}, 101, link::Transport::Usb);
        terminal->machineInfo().Address = QStringLiteral("5");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!terminal->ConnectTerminal());
        QVERIFY(clock.elapsed() < link::kProbeSilenceTimeout.count()); // no probe waited for
        QCOMPARE(terminal->lastError(), LinkError::NoUsbTerminal);
        QCOMPARE(terminal->machineInfo().Address, QStringLiteral("5"));
        QVERIFY(!terminal->LinkBusy());
    }

    void probeNeedsExactlySeventeenBytes() {
        auto terminal = makeLink({{3, m_pty.value(101)}}, 101, link::Transport::Usb);
        QVERIFY(terminal->ProbePort(3));
        sim::FaultPlan noisy;
        noisy.noise = QByteArray::fromHex("00");
        m_sim->setFaults(101, noisy);
        QVERIFY(!terminal->ProbePort(3)); // 18 bytes on the wire
        m_sim->setFaults(101, sim::FaultPlan{});
        QVERIFY(!terminal->ProbePort(4)); // no such port
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_serial_link.moc"
