/*
 * Runs a simulator with four pseudo-terminal terminals and talks to them through QSerialPort as a
 * host would. Two terminals each have their own device, and two share an "rs485" bus. initTestCase
 * starts the simulator once for the whole run, and init clears the fault plans the tests change,
 * so each test sets its own FaultPlan with setFaults before opening a port. openPort looks a
 * terminal's device path up among the simulator's endpoints and opens it 8N1 without flow control.
 * Requests are built and replies read with the wire helpers, expected bytes come from EncodeReply,
 * and tests that add fault gaps also check the elapsed time.
 */
#include "Simulator.h"
#include "WireTestSupport.h"
#include "protocol/CommandCodes.h"
#include "protocol/HexText.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QtTest>
#include <memory>
#include <sys/resource.h>

using namespace tavrel::sim;
using namespace tavrel::protocol;

namespace {

// Serial numbers of the two lone terminals; the kBus pair below share the bus line.
constexpr std::uint32_t kFirst = 2001;
constexpr std::uint32_t kSecond = 2002;
constexpr std::uint32_t kBusFirst = 3001;
constexpr std::uint32_t kBusSecond = 3002;
// kReplyTimeoutMs bounds a wait for bytes that should come; kQuietMs is how long a port must stay
// silent to count as not answering.
constexpr int kReplyTimeoutMs = 2000;
constexpr int kQuietMs = 300;

TerminalConfig ptyTerminal(std::uint32_t serial, const QString& bus = {}) {
    TerminalConfig config;
    config.serial = serial;
    config.transport = Transport::Pty;
    config.bus = bus;
    return config;
}

// Builds the 17-byte probe answer: 6 data bytes with the serial big-endian in the first four and
// two zero bytes, plus the 11 bytes every reply frame adds, as the 11-byte OpenDoor reply below
// shows.
QByteArray probeReply(std::uint32_t serial) {
    QByteArray data(6, '\0');
    qToBigEndian(serial, data.data());
    return EncodeReply(serial, 0xB8, 0, data);
}

// Sums user and system CPU time of the whole process in seconds, so simulator work on other
// threads of this process counts too.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

class TestSimPty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_simulator.start(&error), qPrintable(error));
        // Every endpoint must be a pseudo-terminal device path, since openPort uses the address as
        // a serial port name.
        for (const EndpointInfo& endpoint : m_simulator.endpoints())
            QVERIFY2(endpoint.address.startsWith(QStringLiteral("/dev/pts/")),
                     qPrintable(endpoint.address));
    }

    // Fault plans persist in the shared simulator from test to test, so the plans any test changes
    // are reset before each one.
    void init() {
        m_simulator.setFaults(kFirst, {});
        m_simulator.setFaults(kSecond, {});
        m_simulator.setFaults(kBusFirst, {});
    }

    // Port discovery: each port answers only the probe for its own terminal.
    void probeFindsTheTerminalOnItsOwnPort_data() {
        QTest::addColumn<int>("baudRate");
        QTest::newRow("57600") << 57600;
        QTest::newRow("9600") << 9600;
    }

    void probeFindsTheTerminalOnItsOwnPort() {
        QFETCH(int, baudRate);
        auto port = openPort(kFirst, baudRate);
        // A probe for the other lone terminal must draw nothing on this port.
        port->write(wire::request(kSecond, Command::ProbePort));
        QCOMPARE(wire::readFor(*port, kQuietMs), QByteArray());
        port->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(HexBytes(wire::readBytes(*port, 17, kReplyTimeoutMs)),
                 HexBytes(probeReply(kFirst)));
        // Nothing more follows the 17 bytes.
        QCOMPARE(wire::readFor(*port, 50), QByteArray());
    }

    void noisePiecesAndInterimRepliesShowOnTheWire() {
        FaultPlan faults;
        faults.interimReplies = 1;
        faults.interimGapMs = 50;
        faults.noise = QByteArray::fromHex("00FF13");
        faults.noiseGapMs = 50;
        faults.pieceSize = 6;
        faults.pieceGapMs = 50;
        m_simulator.setFaults(kSecond, faults);
        auto port = openPort(kSecond, 57600);

        const QByteArray interim = EncodeReply(kSecond, kInterimReply, 0);
        // Order on the wire: the interim reply, then the noise, then the probe reply cut into
        // pieces.
        const QByteArray expected = interim + faults.noise + probeReply(kSecond);
        QElapsedTimer clock;
        clock.start();
        port->write(wire::request(kSecond, Command::ProbePort));
        const QList<QByteArray> chunks = wire::readChunks(*port, expected.size(), kReplyTimeoutMs);
        QCOMPARE(HexBytes(chunks.join()), HexBytes(expected));
        // readChunks keeps reads apart, so the chunks show the gaps: the interim frame alone, then
        // the noise alone, then a first piece of pieceSize bytes.
        QCOMPARE(HexBytes(chunks.value(0)), HexBytes(interim));
        QCOMPARE(HexBytes(chunks.value(1)), HexBytes(faults.noise));
        // The 17-byte reply in pieces of 6 splits 6, 6, 5, so with the interim and noise gaps
        // there are four 50 ms gaps, 200 ms, checked below against 190.
        QCOMPARE(chunks.value(2).size(), 6);
        // Gaps after the interim reply, the noise and two of the three pieces.
        QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    }

    void dropActsAsSilenceOnASerialLine() {
        FaultPlan faults;
        // A serial line has no connection to close, so dropConnection leaves the terminal silent
        // while the port stays open.
        faults.dropConnection = true;
        m_simulator.setFaults(kFirst, faults);
        auto port = openPort(kFirst, 57600);
        port->write(wire::request(kFirst, Command::OpenDoor));
        QCOMPARE(wire::readFor(*port, kQuietMs), QByteArray());
        QVERIFY(port->isOpen());

        // Once the plan is cleared the same open port is served again; the 11-byte OpenDoor reply
        // carries no data.
        m_simulator.setFaults(kFirst, {});
        port->write(wire::request(kFirst, Command::OpenDoor));
        QCOMPARE(wire::readBytes(*port, 11, kReplyTimeoutMs), EncodeReply(kFirst, 0xDE, 0));
    }

    // Two terminals on one bus: both hear every request, each answers its own, and a slow
    // one answers after a quick one that was asked later.
    void busTerminalsShareOneLine() {
        // Endpoints follow the order of the configs in m_simulator, so indices 2 and 3 are the
        // rs485 pair: one shared device, different from a lone terminal's.
        const auto endpoints = m_simulator.endpoints();
        QCOMPARE(endpoints[2].address, endpoints[3].address);
        QVERIFY(endpoints[2].address != endpoints[0].address);
        FaultPlan slow;
        // kBusFirst waits kQuietMs before answering, so kBusSecond, asked second, answers first.
        slow.delayMs = kQuietMs;
        m_simulator.setFaults(kBusFirst, slow);
        auto port = openPort(kBusFirst, 9600);
        port->write(wire::request(kBusFirst, Command::ProbePort));
        port->write(wire::request(kBusSecond, Command::ProbePort));
        // 34 bytes are the two 17-byte probe replies back to back on the one port.
        QCOMPARE(HexBytes(wire::readBytes(*port, 34, kReplyTimeoutMs)),
                 HexBytes(probeReply(kBusSecond) + probeReply(kBusFirst)));
        // Both requests crossed the shared line, yet each state holds one received command: a
        // terminal records only the request addressed to it.
        QCOMPARE(m_simulator.state(kBusFirst)->receivedCommands.size(), 1);
        QCOMPARE(m_simulator.state(kBusSecond)->receivedCommands.size(), 1);
    }

    // Closing the port must leave the simulator idle and ready for the next open.
    void servesAgainAfterThePortWasClosed() {
        openPort(kFirst, 57600)->close();
        const double cpuBefore = processCpuSeconds();
        QTest::qWait(kQuietMs);
        const double cpuUsed = processCpuSeconds() - cpuBefore;
        // Over 300 ms of waiting the process may spend at most 0.15 s of CPU, half the wall time,
        // which work spinning on the closed pty would exceed.
        QVERIFY2(cpuUsed < 0.5 * kQuietMs / 1000.0, qPrintable(QString::number(cpuUsed)));

        // Reopening the same device path must get a normal probe answer.
        auto port = openPort(kFirst, 57600);
        port->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(wire::readBytes(*port, 17, kReplyTimeoutMs), probeReply(kFirst));
    }

private:
    // Takes the address of the terminal with this serial, the last one if several match; with no
    // match the name stays empty, open fails and qFatal ends the whole run.
    std::unique_ptr<QSerialPort> openPort(std::uint32_t serial, int baudRate) {
        auto port = std::make_unique<QSerialPort>();
        for (const EndpointInfo& endpoint : m_simulator.endpoints())
            if (endpoint.serial == serial)
                port->setPortName(endpoint.address);
        port->setBaudRate(baudRate);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::ReadWrite))
            qFatal("cannot open %s: %s", qPrintable(port->portName()),
                   qPrintable(port->errorString()));
        return port;
    }

    // Four pty terminals: two on their own devices, and two on the "rs485" bus, which share one
    // device as busTerminalsShareOneLine checks.
    Simulator m_simulator{{ptyTerminal(kFirst), ptyTerminal(kSecond),
                           ptyTerminal(kBusFirst, QStringLiteral("rs485")),
                           ptyTerminal(kBusSecond, QStringLiteral("rs485"))}};
};

QTEST_GUILESS_MAIN(TestSimPty)
#include "test_sim_pty.moc"
