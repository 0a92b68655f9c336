/*
 * Runs a simulator with two TCP terminals on loopback ports and checks through QTcpSocket what
 * reaches the wire under each kind of fault plan, and how connections are dropped, replaced and
 * refused. The simulator starts once in initTestCase, init clears both fault plans, and each test
 * sets its own plan before connecting with connectTo, which looks the port up among the endpoints
 * through portOf. Requests come from the wire helpers and expected frames from EncodeReply. Timing
 * checks compare elapsed time against the gaps and delays the plan adds.
 */
#include "Simulator.h"
#include "WireTestSupport.h"
#include "protocol/CommandCodes.h"
#include "protocol/HexText.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace tavrel::sim;
using namespace tavrel::protocol;

namespace {

// Serial numbers of the two terminals; kProbeReply1001 is built for kFirst.
constexpr std::uint32_t kFirst = 1001;
constexpr std::uint32_t kSecond = 1002;
constexpr int kReplyTimeoutMs = 2000;
// Long enough that a quick terminal's answer comes first on a machine under load.
constexpr int kSlowAnswerMs = 5000;
constexpr int kStalledFrameWaitMs = 2500;
// kQuietMs is the silence that counts as no answer.
constexpr int kQuietMs = 300;
// Long enough for a stream of short interim replies on a machine under load.
constexpr int kEndlessReadMs = 10000;

// The probe data holds the serial big-endian in four bytes, 0x3E9 for 1001, then two zero bytes,
// giving a 17-byte frame.
const QByteArray kProbeReply1001 =
    EncodeReply(kFirst, 0xB8, 0, QByteArray::fromHex("000003E90000"));

TerminalConfig tcpTerminal(std::uint32_t serial) {
    TerminalConfig config;
    config.serial = serial;
    config.transport = Transport::Tcp;
    return config;
}

} // namespace

class TestSimTcp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_simulator.start(&error), qPrintable(error));
        const QList<EndpointInfo> endpoints = m_simulator.endpoints();
        QCOMPARE(endpoints.size(), 2);
        for (const EndpointInfo& endpoint : endpoints) {
            // Ports are bound at start, and the reported address carries the bound port rather
            // than 0.
            QVERIFY(endpoint.address.startsWith(QStringLiteral("127.0.0.1:")));
            QVERIFY(!endpoint.address.endsWith(QStringLiteral(":0")));
        }
    }

    // Fault plans persist in the shared simulator between tests, so both are cleared before each
    // one.
    void init() {
        m_simulator.setFaults(kFirst, {});
        m_simulator.setFaults(kSecond, {});
    }

    void answersOnlyItsOwnSerialNumber() {
        auto socket = connectTo(kFirst);
        socket->write(wire::request(kSecond, Command::ProbePort));
        QCOMPARE(wire::readFor(*socket, kQuietMs), QByteArray());

        socket->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(HexBytes(wire::readBytes(*socket, 17, kReplyTimeoutMs)),
                 HexBytes(kProbeReply1001));
    }

    void answerToSerialReplacesTheOwnSerialNumber() {
        FaultPlan faults;
        // With answerToSerial set, the terminal ignores requests for its own serial 1001 and
        // answers those for 77, with 77 in the reply.
        faults.answerToSerial = 77;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);
        socket->write(wire::request(kFirst, Command::OpenDoor));
        QCOMPARE(wire::readFor(*socket, kQuietMs), QByteArray());
        socket->write(wire::request(77, Command::OpenDoor));
        QCOMPARE(HexBytes(wire::readBytes(*socket, 11, kReplyTimeoutMs)),
                 HexBytes(EncodeReply(77, 0xDE, 0)));
    }

    void interimRepliesNoiseAndBadCrcShowOnTheWire() {
        FaultPlan faults;
        faults.interimReplies = 2;
        faults.interimGapMs = 60;
        faults.noise = QByteArray::fromHex("0013FF");
        faults.noiseGapMs = 60;
        faults.badCrc = true;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);

        // Two interim frames, the noise, then the probe reply with byte 15 flipped, which is where
        // the bad CRC shows.
        QByteArray expected = EncodeReply(kFirst, kInterimReply, 0).repeated(2) + faults.noise;
        QByteArray corrupted = kProbeReply1001;
        corrupted[15] = char(corrupted[15] ^ 0xFF);
        expected += corrupted;

        QElapsedTimer clock;
        clock.start();
        socket->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(HexBytes(wire::readBytes(*socket, expected.size(), kReplyTimeoutMs)),
                 HexBytes(expected));
        // Gaps after each of the two interim replies and after the noise: 3 * 60 = 180 ms, checked
        // against 170.
        QVERIFY2(clock.elapsed() >= 170, qPrintable(QString::number(clock.elapsed())));
    }

    // A terminal stuck at its work sends interim replies until it hears the next request,
    // which it takes up afresh by the plan of that moment.
    void endlessInterimRepliesLastUntilTheNextRequest() {
        FaultPlan faults;
        faults.endlessInterimReplies = true;
        faults.interimGapMs = 20;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);
        socket->write(wire::request(kFirst, Command::ProbePort));
        const QByteArray interim = EncodeReply(kFirst, kInterimReply, 0);
        // Ten interim replies 20 ms apart take about 200 ms, well within kEndlessReadMs.
        constexpr int kInterimSeen = 10;
        QCOMPARE(HexBytes(wire::readBytes(*socket, interim.size() * kInterimSeen, kEndlessReadMs)),
                 HexBytes(interim.repeated(kInterimSeen)));

        // The plan is cleared before the next request, which the terminal then takes up with no
        // faults.
        m_simulator.setFaults(kFirst, {});
        socket->write(wire::request(kFirst, Command::ProbePort));
        QByteArray arrived;
        QDeadlineTimer deadline(kEndlessReadMs);
        // Reads in kQuietMs slices until the probe reply ends the data or the deadline passes,
        // since how many interim replies are still in flight is unknown.
        while (!arrived.endsWith(kProbeReply1001) && !deadline.hasExpired())
            arrived += wire::readFor(*socket, kQuietMs);
        // Interim replies already on their way, then the answer, and nothing after it.
        QVERIFY2(arrived.endsWith(kProbeReply1001), qPrintable(HexBytes(arrived)));
        const QByteArray before = arrived.chopped(kProbeReply1001.size());
        // Everything before the answer must be whole interim frames.
        QCOMPARE(HexBytes(before), HexBytes(interim.repeated(before.size() / interim.size())));
        QCOMPARE(wire::readFor(*socket, kQuietMs), QByteArray());
    }

    void piecesArriveApart() {
        FaultPlan faults;
        faults.pieceSize = 5;
        faults.pieceGapMs = 60;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);

        QElapsedTimer clock;
        clock.start();
        socket->write(wire::request(kFirst, Command::ProbePort));
        const QList<QByteArray> chunks = wire::readChunks(*socket, 17, kReplyTimeoutMs);
        QCOMPARE(HexBytes(chunks.join()), HexBytes(kProbeReply1001));
        // Four pieces of at most 5 bytes, three gaps between them.
        QCOMPARE(chunks.first().size(), 5);
        // Reads may join pieces that arrive close together, so at least 3 chunks are asked for,
        // not 4; the three 60 ms gaps make 180 ms, checked against 170.
        QVERIFY(chunks.size() >= 3);
        QVERIFY2(clock.elapsed() >= 170, qPrintable(QString::number(clock.elapsed())));
    }

    void aDelayedTerminalHoldsUpNoOther() {
        FaultPlan faults;
        faults.delayMs = kSlowAnswerMs;
        m_simulator.setFaults(kFirst, faults);
        auto slow = connectTo(kFirst);
        auto quick = connectTo(kSecond);

        QElapsedTimer clock;
        clock.start();
        slow->write(wire::request(kFirst, Command::ProbePort));
        // Flushing sends the slow request before the quick one is written, so the quick answer
        // comes first only because the slow one is held back.
        slow->flush();
        quick->write(wire::request(kSecond, Command::ProbePort));
        QCOMPARE(wire::readBytes(*quick, 17, kReplyTimeoutMs).size(), 17);
        // The quick answer came while the slow one was still held back.
        QVERIFY2(clock.elapsed() < kSlowAnswerMs - 50,
                 qPrintable(QString::number(clock.elapsed())));
        // The held-back reply must arrive within the delay plus the reply timeout, and not earlier
        // than the delay less 50 ms.
        QCOMPARE(wire::readBytes(*slow, 17, kSlowAnswerMs + kReplyTimeoutMs), kProbeReply1001);
        QVERIFY2(clock.elapsed() >= kSlowAnswerMs - 50,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void repliesKeepTheOrderOfTheirRequests() {
        FaultPlan faults;
        // Pieces of 4 bytes with 10 ms gaps spread the first reply out over time, so a second
        // reply sent out of order would show in the bytes.
        faults.pieceSize = 4;
        faults.pieceGapMs = 10;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);
        socket->write(wire::request(kFirst, Command::ReadModel) +
                      wire::request(kFirst, Command::OpenDoor));
        // ReadModel answers with eight data bytes, SIM padded with zeros; OpenDoor answers with
        // none.
        const QByteArray expected = EncodeReply(kFirst, 0xC8, 0, QByteArray("SIM\0\0\0\0\0", 8)) +
                                    EncodeReply(kFirst, 0xDE, 0);
        QCOMPARE(HexBytes(wire::readBytes(*socket, expected.size(), kReplyTimeoutMs)),
                 HexBytes(expected));
    }

    void aStalledFrameIsDropped() {
        auto socket = connectTo(kFirst);
        // A header that announces 256 data bytes which never come; without the inter-byte
        // time-out it would swallow the request that follows.
        socket->write(wire::request(kFirst, Command::ProbePort).first(6) +
                      QByteArray::fromHex("0100"));
        // flush pushes the partial frame out before the wait starts, so the terminal's inter-byte
        // time-out runs from about now.
        socket->flush();
        // Well past the 500 ms after which the terminal drops it, even on a busy machine.
        QTest::qWait(kStalledFrameWaitMs);
        socket->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(HexBytes(wire::readBytes(*socket, 17, kReplyTimeoutMs)),
                 HexBytes(kProbeReply1001));
    }

    void dropClosesTheConnectionAndANewOneIsServed() {
        FaultPlan faults;
        faults.dropConnection = true;
        m_simulator.setFaults(kFirst, faults);
        auto socket = connectTo(kFirst);
        socket->write(wire::request(kFirst, Command::InitialiseTerminal));
        // With dropConnection the terminal closes the socket without answering and without
        // carrying out the command, so initialisations stays 0.
        QVERIFY(socket->waitForDisconnected(kReplyTimeoutMs));
        QVERIFY(socket->readAll().isEmpty());
        QCOMPARE(m_simulator.state(kFirst)->initialisations, 0);

        m_simulator.setFaults(kFirst, {});
        // A fresh connection after the plan is cleared is served, and this time the initialisation
        // counts.
        auto again = connectTo(kFirst);
        again->write(wire::request(kFirst, Command::InitialiseTerminal));
        QCOMPARE(wire::readBytes(*again, 11, kReplyTimeoutMs), EncodeReply(kFirst, 0xCF, 0));
        QCOMPARE(m_simulator.state(kFirst)->initialisations, 1);
    }

    void aNewClientReplacesTheOldOne() {
        auto old = connectTo(kFirst);
        auto current = connectTo(kFirst);
        current->write(wire::request(kFirst, Command::ProbePort));
        QCOMPARE(wire::readBytes(*current, 17, kReplyTimeoutMs), kProbeReply1001);
        // The old socket may already be closed or may still be getting the disconnect; either is
        // accepted.
        QVERIFY(old->state() == QAbstractSocket::UnconnectedState ||
                old->waitForDisconnected(kReplyTimeoutMs));
    }

    void startFailsWhenAPortIsTaken() {
        // 3003 asks for the port kFirst already listens on, so its listen must fail.
        TerminalConfig clash = tcpTerminal(3003);
        clash.port = portOf(kFirst);
        Simulator other({tcpTerminal(3004), clash});
        QString error;
        QVERIFY(!other.start(&error));
        QVERIFY2(error.startsWith(QStringLiteral("terminal 3003: cannot listen")),
                 qPrintable(error));
        // A failed start leaves the simulator not running and reporting no endpoints, not even one
        // for 3004, which is listed first.
        QVERIFY(!other.isRunning());
        QVERIFY(other.endpoints().isEmpty());
    }

private:
    // Connects over loopback to the terminal's port; failing to connect ends the whole run through
    // qFatal.
    std::unique_ptr<QTcpSocket> connectTo(std::uint32_t serial) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, portOf(serial));
        if (!socket->waitForConnected(kReplyTimeoutMs))
            qFatal("cannot connect to terminal %u", serial);
        return socket;
    }

    // The port is the part after the colon of the endpoint address; an unknown serial gives 0.
    std::uint16_t portOf(std::uint32_t serial) const {
        for (const EndpointInfo& endpoint : m_simulator.endpoints())
            if (endpoint.serial == serial)
                return endpoint.address.section(QLatin1Char(':'), 1).toUShort();
        return 0;
    }

    Simulator m_simulator{{tcpTerminal(kFirst), tcpTerminal(kSecond)}};
};

QTEST_GUILESS_MAIN(TestSimTcp)
#include "test_sim_tcp.moc"
