/*
 * Checks the simulated terminal in three ways: its replies byte for byte against replies built
 * with EncodeReply, the state its commands leave behind, and how a FaultPlan turns into timed
 * reply steps. Each test builds its own SimTerminal from sampleTerminal, so no state carries over
 * between tests. wireReply calls answer() and requires a fault-free terminal to produce at most
 * one step with no wait, so the data-driven rows compare plain bytes. After the commands run,
 * snapshot() shows the counters and the list of commands received. The fault tests set a FaultPlan
 * on the terminal, or pass one straight to BuildReplySteps and BuildNoAnswerSteps.
 */
#include "ReplySteps.h"
#include "SimTerminal.h"
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"

#include <QtTest>

using namespace tavrel::sim;
using namespace tavrel::protocol;

Q_DECLARE_METATYPE(Request)

namespace {

// Used both as the sample terminal's serial and as the default request id, so requests reach it
// unless another id is given.
constexpr std::uint32_t kSerial = 0x12345678;

// Firmware and parameter block make up the information reply, counts feed the record-count reply,
// and the model is shorter than its 8-byte field so the padding shows.
TerminalConfig sampleTerminal() {
    TerminalConfig config;
    config.serial = kSerial;
    config.model = QStringLiteral("MK700");
    config.firmware = QStringLiteral("V1.53 80");
    config.parameterBlock1 = QByteArray::fromHex("0102030405060708");
    config.counts = {1, 2, 3, 4};
    return config;
}

Request request(std::uint8_t command, QByteArray data = {}, std::uint32_t id = kSerial) {
    return {id, command, std::move(data)};
}

// What a terminal without faults puts on the wire: one write, at once.
QByteArray wireReply(SimTerminal& terminal, const Request& req) {
    const QList<ReplyStep> steps = terminal.answer(req);
    if (steps.isEmpty())
        return {};
    // More than one step, or a wait, means faults leaked in; qFatal stops the run rather than
    // compare a partial reply. An empty step list gives an empty array, the "nothing" expected for
    // another terminal's request.
    if (steps.size() != 1 || steps.first().waitMs != 0)
        qFatal("a terminal without faults answered in %d steps", int(steps.size()));
    return steps.first().bytes;
}

} // namespace

class TestSimCommands : public QObject {
    Q_OBJECT
private slots:
    void replies_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("probe: serial then two zeros, 17 bytes")
            << request(Command::ProbePort)
            << EncodeReply(kSerial, 0xB8, 0, QByteArray::fromHex("123456780000"));
        // The data is the firmware text followed directly by the 8-byte parameter block, with no
        // separator.
        QTest::newRow("information: version then parameter block 1")
            << request(Command::ReadTerminalInfo)
            << EncodeReply(kSerial, 0xB0, 0, "V1.53 80" + QByteArray::fromHex("0102030405060708"));
        QTest::newRow("model padded with zeros")
            << request(Command::ReadModel)
            << EncodeReply(kSerial, 0xC8, 0, QByteArray("MK700\0\0\0", 8));
        // Each count is three bytes, most significant first: 1 becomes 00 00 01. The four
        // configured counts are followed by two more zero counts, 18 bytes in all.
        QTest::newRow("counts as 24-bit numbers in order, no records")
            << request(Command::ReadRecordCounts)
            << EncodeReply(kSerial, 0xBC, 0,
                           QByteArray::fromHex("000001000002000003000004000000000000"));
        // Bytes are year after 2000, month, day, hour, minute, second: 18 03 05 0E 07 09 is
        // 2024-03-05 14:07:09. Status 0 accepts, 1 refuses.
        QTest::newRow("clock accepted")
            << request(Command::SetClock, QByteArray::fromHex("1803050E0709"))
            << EncodeReply(kSerial, 0xB9, 0);
        // 0x18 is 2024, a leap year, so 29 February (0x1D) is accepted; 0x17 is 2023, where it is
        // refused.
        QTest::newRow("clock 29 Feb in a leap year")
            << request(Command::SetClock, QByteArray::fromHex("18021D000000"))
            << EncodeReply(kSerial, 0xB9, 0);
        QTest::newRow("clock 29 Feb in another year")
            << request(Command::SetClock, QByteArray::fromHex("17021D000000"))
            << EncodeReply(kSerial, 0xB9, 1);
        QTest::newRow("clock 31 April")
            << request(Command::SetClock, QByteArray::fromHex("18041F000000"))
            << EncodeReply(kSerial, 0xB9, 1);
        QTest::newRow("clock month 13")
            << request(Command::SetClock, QByteArray::fromHex("180D01000000"))
            << EncodeReply(kSerial, 0xB9, 1);
        // 0x18 is hour 24 and 0x3C below is second 60, each one past its range.
        QTest::newRow("clock hour 24")
            << request(Command::SetClock, QByteArray::fromHex("180101180000"))
            << EncodeReply(kSerial, 0xB9, 1);
        QTest::newRow("clock second 60")
            << request(Command::SetClock, QByteArray::fromHex("18010100003C"))
            << EncodeReply(kSerial, 0xB9, 1);
        QTest::newRow("clock with 5 bytes")
            << request(Command::SetClock, QByteArray::fromHex("1801010000"))
            << EncodeReply(kSerial, 0xB9, 1);
        // An unknown command 0x77 still gets an answer, reply code 0xF7 with status 0xFF.
        QTest::newRow("unknown command is unsupported, not silence")
            << request(0x77) << EncodeReply(kSerial, 0xF7, 0xFF);
        QTest::newRow("addressed to another terminal: nothing")
            << request(Command::ProbePort, {}, kSerial + 1) << QByteArray();
    }

    void replies() {
        QFETCH(Request, request);
        QFETCH(QByteArray, reply);
        SimTerminal terminal(sampleTerminal());
        QCOMPARE(HexBytes(wireReply(terminal, request)), HexBytes(reply));
    }

    void clockIsKeptAsTerminalTime() {
        SimTerminal terminal(sampleTerminal());
        QVERIFY(
            !wireReply(terminal, request(Command::SetClock, QByteArray::fromHex("1803050E0709")))
                 .isEmpty());
        const QDateTime expected(QDate(2024, 3, 5), QTime(14, 7, 9));
        // The clock keeps running after being set, so it is compared to within two seconds rather
        // than exactly.
        QVERIFY(qAbs(terminal.snapshot().clock().secsTo(expected)) <= 2);

        // A refused clock leaves the terminal's time alone.
        QVERIFY(
            !wireReply(terminal, request(Command::SetClock, QByteArray::fromHex("180D01000000")))
                 .isEmpty());
        QVERIFY(qAbs(terminal.snapshot().clock().secsTo(expected)) <= 2);
    }

    void controlCommandsChangeState() {
        SimTerminal terminal(sampleTerminal());
        // OpenDoor is sent twice to show the counter moves once per command; each command is
        // acknowledged with its own reply code and status 0.
        for (std::uint8_t command : {Command::OpenDoor, Command::OpenDoor,
                                     Command::ClearAdministrators, Command::InitialiseTerminal}) {
            const QByteArray reply = wireReply(terminal, request(command));
            QCOMPARE(HexBytes(reply), HexBytes(EncodeReply(kSerial, ReplyCodeFor(command), 0)));
        }
        const SimTerminalState state = terminal.snapshot();
        QCOMPARE(state.doorOpenings, 2);
        QCOMPARE(state.administratorClearings, 1);
        QCOMPARE(state.initialisations, 1);
        // The counts that started at 1, 2, 3, 4 compare equal to an empty RecordCounts after these
        // commands.
        QCOMPARE(state.counts, RecordCounts{});
        QCOMPARE(state.receivedCommands.size(), 4);
        QCOMPARE(state.receivedCommands.last().command, Command::InitialiseTerminal);
    }

    void faultsDecideWhoIsAnsweredAndWhatIsCarriedOut() {
        SimTerminal terminal(sampleTerminal());
        FaultPlan faults;
        // The terminal ignores requests to its own serial and answers those addressed to 42,
        // putting 42 in the reply.
        faults.answerToSerial = 42;
        terminal.setFaults(faults);
        QVERIFY(wireReply(terminal, request(Command::OpenDoor)).isEmpty());
        QCOMPARE(HexBytes(wireReply(terminal, request(Command::OpenDoor, {}, 42))),
                 HexBytes(EncodeReply(42, 0xDE, 0)));

        // A silent terminal hears the request but does nothing with it.
        faults.silent = true;
        terminal.setFaults(faults);
        // Only the two requests addressed to 42 are counted as received, the earlier one to the
        // terminal's own serial is not, and only the first of the two opened the door.
        QVERIFY(terminal.answer(request(Command::OpenDoor, {}, 42)).isEmpty());
        const SimTerminalState state = terminal.snapshot();
        QCOMPARE(state.doorOpenings, 1);
        QCOMPARE(state.receivedCommands.size(), 2);
    }

    void replyStepsFollowThePlan() {
        // Reply for id 7 with six zero data bytes; the expected corruption flips every bit of the
        // byte before the last.
        const QByteArray reply = EncodeReply(7, 0xB8, 0, QByteArray(6, '\0'));
        QByteArray corrupted = reply;
        corrupted[corrupted.size() - 2] = char(corrupted[corrupted.size() - 2] ^ 0xFF);
        const QByteArray interim = EncodeReply(7, kInterimReply, 0);

        FaultPlan faults;
        faults.delayMs = 100;
        faults.interimReplies = 2;
        faults.interimGapMs = 30;
        faults.noise = QByteArray::fromHex("00FF");
        faults.noiseGapMs = 20;
        faults.pieceSize = 10;
        faults.pieceGapMs = 5;
        faults.badCrc = true;
        // Each step is a wait, the bytes and the drop flag: delay 100 before the first interim
        // reply, the interim gap of 30 before the second and before the noise, the noise gap of 20
        // before the first 10-byte piece, and the piece gap of 5 before the rest.
        const QList<ReplyStep> expected{{100, interim, false},
                                        {30, interim, false},
                                        {30, QByteArray::fromHex("00FF"), false},
                                        {20, corrupted.first(10), false},
                                        {5, corrupted.sliced(10), false}};
        QCOMPARE(BuildReplySteps(faults, 7, reply), expected);

        faults.dropConnection = true;
        // With dropConnection and no answer, a single step after delayMs carries no bytes and
        // drops the connection.
        QCOMPARE(BuildNoAnswerSteps(faults), (QList<ReplyStep>{{100, {}, true}}));
    }
};

QTEST_GUILESS_MAIN(TestSimCommands)
#include "test_sim_commands.moc"
