/*
 * Checks request framing against fixed bytes: a request is 0xA5, a four-byte terminal ID high byte
 * first, the command, a two-byte big-endian data length, the data and a CRC-16 sent low byte
 * first. EncodeRequest refuses data beyond a per-command limit, DecodeRequest must read back
 * whatever EncodeRequest builds and refuse damaged frames, and RequestAssembler must recover
 * frames from a noisy stream split anywhere. Reply frame accessors, the 32-bit serial range and
 * hex text parsing are covered as well.
 */
#include "protocol/CommandCodes.h"
#include "protocol/Crc16.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"
#include "protocol/RequestAssembler.h"

#include <QtTest>

using namespace tavrel::protocol;

namespace {
// Meant for literals known to parse, so frame bytes can be written readably.
QByteArray hex(const char* text) {
    return ParseHexBytes(QString::fromLatin1(text)).value();
}
} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void crc16_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << 0x6F91;
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        // The first eight bytes of the initialise request below; its CRC 0xC6F5 ends that frame as
        // F5 C6, low byte first.
        QTest::newRow("initialise to 1") << hex("A5 00 00 00 01 4F 00 00") << 0xC6F5;
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0x0F87;
    }
    void crc16() {
        QFETCH(QByteArray, input);
        QFETCH(int, crc);
        QCOMPARE(Crc16(reinterpret_cast<const std::uint8_t*>(input.constData()), input.size()),
                 crc);
    }

    // Expected frames are matched as a prefix, so rows may stop before the CRC.
    void encodeRequest_data() {
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("frame");
        QTest::newRow("initialise serial 1") << qint64(1) << int(Command::InitialiseTerminal)
                                             << QByteArray() << "A5 00 00 00 01 4F 00 00 F5 C6";
        // 305419896 is 0x12345678, which must appear as 12 34 56 78.
        QTest::newRow("id is MSB first") << qint64(305419896) << int(Command::OpenDoor)
                                         << QByteArray() << "A5 12 34 56 78 5E 00 00";
        // The clock data is six plain binary bytes (0x18 = 24, 0x0E = 14), and the length field
        // reads 00 06.
        QTest::newRow("clock 2024-03-05 14:07:09")
            << qint64(1) << int(Command::SetClock) << hex("18 03 05 0E 07 09")
            << "A5 00 00 00 01 39 00 06 18 03 05 0E 07 09";
        QTest::newRow("largest serial") << qint64(4294967295) << int(Command::ReadModel)
                                        << QByteArray() << "A5 FF FF FF FF 48 00 00";
    }
    void encodeRequest() {
        QFETCH(qint64, serial);
        QFETCH(int, command);
        QFETCH(QByteArray, data);
        QFETCH(QString, frame);
        const auto id = TerminalIdFor(serial);
        QVERIFY(id);
        const auto request = EncodeRequest(*id, std::uint8_t(command), data);
        QVERIFY(request);
        QVERIFY(HexBytes(*request).startsWith(frame));
        // Ten bytes of overhead: start byte, four ID bytes, command, two length bytes and two CRC
        // bytes.
        QCOMPARE(request->size(), data.size() + 10);
        // Whatever we send, a terminal must read back unchanged.
        const auto decoded = DecodeRequest(*request);
        QVERIFY(decoded);
        QCOMPARE(decoded->terminalId, *id);
        QCOMPARE(decoded->command, std::uint8_t(command));
        QCOMPARE(decoded->data, data);
    }

    // 300 data bytes are 0x012C, stored 01 then 2C at offsets 6 and 7; ExpectedRequestSize reads
    // that field and adds the 10 framing bytes, giving 310.
    void lengthFieldIsBigEndian() {
        const auto request = EncodeRequest(1, Command::WriteTemplate, QByteArray(300, 'x'));
        QVERIFY(request);
        QCOMPARE(std::uint8_t(request->at(6)), 0x01);
        QCOMPARE(std::uint8_t(request->at(7)), 0x2C);
        QCOMPARE(ExpectedRequestSize(*request), 310);
    }

    // The limit depends on the command: 502 + 10 = 512 bytes for WriteTemplate, 552 + 10 = 562 for
    // ReadMessageIndex.
    void requestMustFitItsBuffer() {
        QVERIFY(EncodeRequest(1, Command::WriteTemplate, QByteArray(502, 0)));
        QVERIFY(!EncodeRequest(1, Command::WriteTemplate, QByteArray(503, 0)));
        QVERIFY(EncodeRequest(1, Command::ReadMessageIndex, QByteArray(552, 0)));
        QVERIFY(!EncodeRequest(1, Command::ReadMessageIndex, QByteArray(553, 0)));
    }

    void serialNumbersBeyond32BitsAreNotAddressable_data() {
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<bool>("addressable");
        QTest::newRow("zero") << qint64(0) << true;
        QTest::newRow("max") << qint64(0xFFFFFFFFLL) << true;
        QTest::newRow("max+1") << qint64(0x100000000LL) << false;
        QTest::newRow("negative") << qint64(-1) << false;
    }
    // Terminal IDs are 32 bits, so only serials 0 through 0xFFFFFFFF map to one; TerminalIdFor
    // returns nothing for the rest.
    void serialNumbersBeyond32BitsAreNotAddressable() {
        QFETCH(qint64, serial);
        QFETCH(bool, addressable);
        QCOMPARE(TerminalIdFor(serial).has_value(), addressable);
    }

    void replyFrameAccessors() {
        ReplyFrame frame;
        const QByteArray reply = EncodeReply(7, ReplyCodeFor(Command::ReadModel), 0, "MK700\0\0\0");
        // The frame's accessors see only the bytes copied into storage() and counted by setSize.
        std::copy(reply.begin(), reply.end(), frame.storage());
        frame.setSize(int(reply.size()));
        // ReplyCodeFor maps ReadModel, sent as 0x48, to 0x48 + 0x80.
        QCOMPARE(frame.code(), 0xC8);
        QCOMPARE(frame.status(), 0);
        QCOMPARE(frame.data().size(), 5); // the literal stops at the first zero
        QVERIFY(frame.answers(Command::ReadModel));
        QVERIFY(!frame.answers(Command::ReadTerminalInfo));
        QCOMPARE(ExpectedReplySize(reply), reply.size());
    }

    // 0xB9 pairs with SetClock's 0x39 as 0xC8 does with ReadModel's 0x48, so the nonzero status is
    // what keeps this reply from answering.
    void replyWithFailureStatusDoesNotAnswer() {
        ReplyFrame frame;
        const QByteArray reply = EncodeReply(1, 0xB9, 1);
        std::copy(reply.begin(), reply.end(), frame.storage());
        frame.setSize(int(reply.size()));
        QVERIFY(!frame.answers(Command::SetClock));
    }

    // Each row breaks one property of a good SetClock frame: a CRC bit, the start byte, the length
    // against the bytes present (one short, one extra), or the minimum header size.
    void decodeRequestRefusesDamage_data() {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray good = *EncodeRequest(1, Command::SetClock, hex("18 03 05 0E 07 09"));
        QByteArray badCrc = good;
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
        QByteArray badStart = good;
        badStart[0] = 0x5A;
        QTest::newRow("bad crc") << badCrc;
        QTest::newRow("bad start") << badStart;
        QTest::newRow("truncated") << good.chopped(1);
        QTest::newRow("trailing byte") << good + '\0';
        QTest::newRow("too short") << hex("A5 00 00");
    }
    void decodeRequestRefusesDamage() {
        QFETCH(QByteArray, frame);
        QVERIFY(!DecodeRequest(frame));
    }

    void requestAssemblerResynchronises() {
        const QByteArray first = *EncodeRequest(1, Command::OpenDoor);
        const QByteArray second = *EncodeRequest(2, Command::SetClock, hex("18 03 05 0E 07 09"));
        QByteArray damaged = first;
        // Index 9 is the second CRC byte of this 10-byte frame, so only the checksum fails.
        damaged[9] = char(damaged[9] ^ 0x55);
        RequestAssembler assembler;
        // Noise, a damaged frame, then two good frames split at awkward places.
        const QByteArray stream = hex("00 11") + damaged + first + second;
        // Three-byte slices split every frame across calls, so headers and CRCs arrive in parts.
        for (qsizetype i = 0; i < stream.size(); i += 3)
            assembler.addBytes(
                QByteArrayView(stream).sliced(i, std::min<qsizetype>(3, stream.size() - i)));
        QList<std::uint32_t> ids;
        while (auto request = assembler.takeRequest())
            ids.append(request->terminalId);
        QCOMPARE(ids, (QList<std::uint32_t>{1, 2}));
        // Noise and the damaged frame must be consumed too, leaving nothing buffered.
        QCOMPARE(assembler.pendingBytes(), 0);
    }

    // Spaces, colons or no separators are accepted, in either letter case; a group with an odd
    // number of digits or a non-hex character fails, and empty text gives a valid empty result.
    void parseHexBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("spaced") << "a5 00 4F" << true << QByteArray("\xA5\x00\x4F", 3);
        QTest::newRow("packed") << "A5004f" << true << QByteArray("\xA5\x00\x4F", 3);
        QTest::newRow("colons") << "A5:00" << true << QByteArray("\xA5\x00", 2);
        QTest::newRow("empty") << "" << true << QByteArray();
        QTest::newRow("odd group") << "A5 0" << false << QByteArray();
        QTest::newRow("not hex") << "G5" << false << QByteArray();
    }
    void parseHexBytes() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        const auto parsed = ParseHexBytes(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, bytes);
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "test_frame.moc"
