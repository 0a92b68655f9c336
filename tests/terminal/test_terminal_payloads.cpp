// The payloads of the clock, information, model and counts commands, and the capability
// decisions taken from model names and firmware versions.
#include "protocol/ClockPayload.h"
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"
#include "protocol/RecordCountsPayload.h"
#include "protocol/TerminalInfoPayload.h"
#include "terminal/TerminalCapabilities.h"

#include <QtTest>

using namespace tavrel;

class TestTerminalPayloads : public QObject {
    Q_OBJECT
private slots:
    // Each byte holds one field: the year less 2000, then month, day, hour, minute and second. For
    // example, 2024 gives 0x18, hour 14 gives 0x0E and 2099 gives 0x63.
    void clockPayload_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("bytes");
        // The 870 milliseconds have no byte in the payload and are lost.
        QTest::newRow("2024-03-05 14:07:09")
            << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 870)) << "18 03 05 0E 07 09";
        QTest::newRow("end of 2099")
            << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)) << "63 0C 1F 17 3B 3B";
        QTest::newRow("year 2000")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << "00 01 01 00 00 00";
    }
    void clockPayload() {
        QFETCH(QDateTime, time);
        QFETCH(QString, bytes);
        const QByteArray data = protocol::EncodeClockPayload(time);
        QCOMPARE(protocol::HexBytes(data), bytes);
        // Decoding returns the time without its milliseconds, so addMSecs(-msec) strips them from
        // the expected value too.
        QCOMPARE(protocol::DecodeClockPayload(data),
                 std::optional<QDateTime>(time.addMSecs(-time.time().msec())));
    }

    void clockFrame() {
        // Wraps the six clock bytes in a request frame of 16 bytes: eight bytes before the payload
        // and two after it.
        const auto frame = protocol::EncodeRequest(
            1, protocol::Command::SetClock,
            protocol::EncodeClockPayload(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
        QVERIFY(frame);
        QCOMPARE(frame->size(), 16);
        // The trailing space in the prefix requires bytes to follow the payload; the frame's last
        // two bytes are not compared.
        QVERIFY(protocol::HexBytes(*frame).startsWith(
            QStringLiteral("A5 00 00 00 01 39 00 06 18 03 05 0E 07 09 ")));
    }

    // Each row is a payload that must decode to nothing: month 0x0D, 31 April (0x04, 0x1F), hour
    // 0x18, and one byte short of six.
    void clockPayloadRefusesNonsense_data() {
        QTest::addColumn<QString>("bytes");
        QTest::newRow("month 13") << "18 0D 05 0E 07 09";
        QTest::newRow("31 April") << "18 04 1F 00 00 00";
        QTest::newRow("hour 24") << "18 03 05 18 00 00";
        QTest::newRow("five bytes") << "18 03 05 0E 07";
    }
    void clockPayloadRefusesNonsense() {
        QFETCH(QString, bytes);
        // The parse result is dereferenced directly because every row is well-formed hex text.
        QVERIFY(!protocol::DecodeClockPayload(*protocol::ParseHexBytes(bytes)));
    }

    void recordCounts() {
        // Holds six counts of three big-endian bytes each: 00 00 0C is 12, 01 00 00 is 65536, and
        // FF FF FF is the largest value. The 19th byte, 99, is extra.
        const QByteArray data =
            *protocol::ParseHexBytes("00 00 0C 00 00 14 00 00 03 00 00 04 01 00 00 FF FF FF 99");
        const auto counts = protocol::DecodeRecordCounts(data);
        QVERIFY(counts);
        QCOMPARE(counts->UserCount, 12);
        QCOMPARE(counts->FingerprintCount, 20);
        QCOMPARE(counts->PasswordCount, 3);
        QCOMPARE(counts->CardCount, 4);
        QCOMPARE(counts->RecordCount, 65536);
        QCOMPARE(counts->NewRecordCount, 0xFFFFFF);
        // Encoding writes only 18 bytes, so the extra byte takes no part in the round trip.
        QCOMPARE(protocol::EncodeRecordCounts(*counts), data.first(18));
        // Seventeen bytes leave the last count short, and decoding refuses them.
        QVERIFY(!protocol::DecodeRecordCounts(data.first(17)));
    }

    void modelAndFirmware() {
        // Model names take at most eight bytes, with trailing NUL bytes dropped; "ABCDEFGHIJ"
        // becomes "ABCDEFGH".
        QCOMPARE(protocol::DecodeModelName(QByteArray("MK700\0\0\0", 8)), QStringLiteral("MK700"));
        QCOMPARE(protocol::DecodeModelName(QByteArray("ABCDEFGHIJ")), QStringLiteral("ABCDEFGH"));
        // The firmware text keeps "V1.53 80" and loses the two control bytes after it.
        QCOMPARE(protocol::DecodeFirmwareVersion(QByteArray("V1.53 80\x01\x02")),
                 QStringLiteral("V1.53 80"));
    }

    // Only exact, case-sensitive matches of the five names count, so "mk700" and "MK700A" do not.
    void extendedModels_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("extended");
        for (const char* model : {"MK700", "R40", "LP700", "HX20", "HY20"})
            QTest::newRow(model) << model << true;
        QTest::newRow("lower case") << "mk700" << false;
        QTest::newRow("longer") << "MK700A" << false;
        QTest::newRow("empty") << "" << false;
    }
    void extendedModels() {
        QFETCH(QString, model);
        QFETCH(bool, extended);
        QCOMPARE(terminal::IsExtendedModel(model), extended);
    }

    // In these rows SecondsTimestamps depends on the version alone. The two characters after the
    // space, read as hexadecimal, choose seconds from 0x80 up: 7F gives false, while 80, a0 and FF
    // give true. Unreadable, signed, short or empty text gives false.
    void firmwareDecisions_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("seconds");
        // In these rows UsesNewUserFormats holds at any version for a model containing HY, and for
        // HX20 and MK-N3. For MK700 and R40 it follows the version: V1.52 gives false, V1.53 and
        // later give true even with an unreadable suffix, and an empty version gives false.
        QTest::addColumn<bool>("newUsers");
        QTest::newRow("V1.52 7F") << "MK700"
                                  << "V1.52 7F" << false << false;
        QTest::newRow("V1.53 80") << "MK700"
                                  << "V1.53 80" << true << true;
        QTest::newRow("HY anywhere in the model") << "XHY20Z"
                                                  << "V1.40 00" << false << true;
        QTest::newRow("HX") << "HX20"
                            << "V1.00 00" << false << true;
        QTest::newRow("MK-N") << "MK-N3"
                              << "V1.00 FF" << true << true;
        QTest::newRow("not hexadecimal") << "R40"
                                         << "V1.60 ZZ" << false << true;
        QTest::newRow("sign is no digit") << "R40"
                                          << "V1.60 +8" << false << true;
        QTest::newRow("lower-case hex") << "R40"
                                        << "V2.00 a0" << true << true;
        QTest::newRow("short text") << "R40"
                                    << "V1.6" << false << true;
        QTest::newRow("empty") << "R40"
                               << "" << false << false;
    }
    void firmwareDecisions() {
        QFETCH(QString, model);
        QFETCH(QString, version);
        QFETCH(bool, seconds);
        QFETCH(bool, newUsers);
        QCOMPARE(terminal::SecondsTimestamps(version), seconds);
        QCOMPARE(terminal::UsesNewUserFormats(model, version), newUsers);
    }
};

QTEST_GUILESS_MAIN(TestTerminalPayloads)
#include "test_terminal_payloads.moc"
