// Attendance records as terminals send them, and both record time encodings.
#include "protocol/AttendanceRecordPayload.h"
#include "protocol/HexText.h"
#include "protocol/RecordTime.h"

#include <QtTest>

using namespace tavrel::protocol;

// Lets RecordTimeEncoding serve as a QTest data column, which addColumn and QFETCH in recordTimes
// need.
Q_DECLARE_METATYPE(tavrel::protocol::RecordTimeEncoding)

namespace {
// Seconds in one day, 24 × 60 × 60; the rows below count whole days in this unit.
constexpr std::uint32_t kDay = 86400;
// Builds times in UTC so the comparisons do not depend on the machine's time zone.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
} // namespace

class TestRecordPayloads : public QObject {
    Q_OBJECT
private slots:
    void recordLayout() {
        // The expected bytes show each field big-endian, with widths of 5, 4, 1, 1 and 3 bytes, 14
        // in all. For example, 2147483647 is 0x7FFFFFFF, padded to 00 7F FF FF FF.
        const AttendanceRecord record{2147483647ULL, 0x01020304, 9, 1, 0xABCDEF};
        const QByteArray bytes = EncodeAttendanceRecord(record);
        QCOMPARE(HexBytes(bytes), QStringLiteral("00 7F FF FF FF 01 02 03 04 09 01 AB CD EF"));
        // Decoding the same 14 bytes must give back an equal record, so the layout is checked in
        // both directions.
        QCOMPARE(DecodeAttendanceRecord(bytes), record);
    }

    // The first byte claims a count of records, and the decoder keeps only as many as are both
    // claimed and wholly present. Claiming 25 over two records gives 2, claiming 2 over one and a
    // half gives 1, and claiming 1 over two gives 1.
    void blockTrustsOnlyWholeRecords_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("records");
        // One encoded record of 14 bytes; one.first(7) below is half of it.
        const QByteArray one = EncodeAttendanceRecord({7, 1, 1, 0, 0});
        QTest::newRow("as claimed") << (QByteArray(1, 2) + one + one) << 2;
        QTest::newRow("claims more than arrived") << (QByteArray(1, 25) + one + one) << 2;
        QTest::newRow("half a record") << (QByteArray(1, 2) + one + one.first(7)) << 1;
        QTest::newRow("claims fewer") << (QByteArray(1, 1) + one + one) << 1;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void blockTrustsOnlyWholeRecords() {
        QFETCH(QByteArray, data);
        QFETCH(int, records);
        QCOMPARE(int(DecodeRecordBlock(data).size()), records);
    }

    // Read requests are a mode byte followed by a one-byte count, so 25 becomes 0x19. Mark
    // requests are a mode byte followed by a three-byte big-endian number, so 26 becomes 00 00 1A.
    void requests() {
        QCOMPARE(HexBytes(EncodeRecordReadRequest(RecordRead::FirstOfNew, 25)),
                 QStringLiteral("02 19"));
        QCOMPARE(HexBytes(EncodeRecordReadRequest(RecordRead::NextBlock, 1)),
                 QStringLiteral("00 01"));
        QCOMPARE(HexBytes(EncodeRecordMarkRequest(RecordMark::MarkRead, 26)),
                 QStringLiteral("02 00 00 1A"));
        QCOMPARE(HexBytes(EncodeRecordMarkRequest(RecordMark::ClearAll, 0)),
                 QStringLiteral("00 00 00 00"));
    }

    // Legacy counts from 2000-01-01 but does not follow the real calendar everywhere. 365 days
    // reads 2001-01-01 even though 2000 has 366 days, while 59 and 60 days still land on 29
    // February and 1 March. Seconds counts from 2000-01-02: 762844029 is 8829 days (762825600 s)
    // plus 5:07:09 (18429 s).
    void recordTimes_data() {
        QTest::addColumn<RecordTimeEncoding>("encoding");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QDateTime>("time");
        const auto legacy = RecordTimeEncoding::Legacy;
        QTest::newRow("legacy zero") << legacy << quint32(0) << at(2000, 1, 1);
        QTest::newRow("legacy 365 days") << legacy << quint32(365 * kDay) << at(2001, 1, 1);
        QTest::newRow("legacy 1095 days") << legacy << quint32(1095 * kDay) << at(2002, 12, 31);
        QTest::newRow("legacy leap day 2000")
            << legacy << quint32(59 * kDay + 3661) << at(2000, 2, 29, 1, 1, 1);
        QTest::newRow("legacy 1 March 2000") << legacy << quint32(60 * kDay) << at(2000, 3, 1);
        QTest::newRow("legacy 2013-01-01 is the day before")
            << legacy << *EncodeRecordTime(at(2012, 12, 31, 10), legacy) << at(2012, 12, 31, 10);
        // The value that would be 29 February 2100 reads as 1 March, because 2100 is no leap year.
        QTest::newRow("legacy 29 February 2100 does not exist")
            << legacy << quint32(36584 * kDay) << at(2100, 3, 1);
        QTest::newRow("seconds one day")
            << RecordTimeEncoding::Seconds << quint32(kDay) << at(2000, 1, 3);
        QTest::newRow("seconds zero")
            << RecordTimeEncoding::Seconds << quint32(0) << at(2000, 1, 2);
        QTest::newRow("seconds 2024")
            << RecordTimeEncoding::Seconds << quint32(762844029) << at(2024, 3, 5, 5, 7, 9);
    }
    void recordTimes() {
        QFETCH(RecordTimeEncoding, encoding);
        QFETCH(quint32, value);
        QFETCH(QDateTime, time);
        QCOMPARE(DecodeRecordTime(value, encoding), time);
    }

    // The shifted New Year's Days: the value that reads 2013-01-01 is stored as 2012-12-31.
    void legacyShift() {
        std::optional<std::uint32_t> newYear;
        // Scans twenty days around the end of 2012 for the day whose 10:00 reads 2012-12-31 while
        // the next stored day already reads 2013-01-02, so no stored day reads 2013-01-01. The
        // !newYear condition stops the loop at the first match.
        for (std::uint32_t days = 4740; days < 4760 && !newYear; ++days) {
            const QDateTime time =
                DecodeRecordTime(days * kDay + 36000, RecordTimeEncoding::Legacy);
            if (time.date() == QDate(2012, 12, 31) &&
                DecodeRecordTime((days + 1) * kDay, RecordTimeEncoding::Legacy).date() ==
                    QDate(2013, 1, 2))
                newYear = days;
        }
        // Fails if no such day lies in the scanned window.
        QVERIFY(newYear);
        QCOMPARE(DecodeRecordTime(*newYear * kDay + 36000, RecordTimeEncoding::Legacy),
                 at(2012, 12, 31, 10));
    }

    // Whatever a terminal can store reads back as the same time.
    void encodingRoundTrips() {
        // Each encoding is checked at 13:45:07 on every day from 2000-01-02, where Seconds starts,
        // to 2030-12-31.
        for (const auto encoding : {RecordTimeEncoding::Legacy, RecordTimeEncoding::Seconds}) {
            int encoded = 0;
            for (QDate date(2000, 1, 2); date.year() < 2031; date = date.addDays(1)) {
                const QDateTime time(date, QTime(13, 45, 7), Qt::UTC);
                const auto value = EncodeRecordTime(time, encoding);
                // Times an encoding cannot hold come back empty; they are skipped and not counted.
                if (!value)
                    continue;
                ++encoded;
                QCOMPARE(DecodeRecordTime(*value, encoding), time);
            }
            // The range holds 11322 days, so at most 321 of them may be refused.
            QVERIFY(encoded > 11000); // nearly every day of 31 years
        }
        // 1999-12-31 falls before the Seconds zero of 2000-01-02, so encoding it must fail.
        QVERIFY(!EncodeRecordTime(at(1999, 12, 31), RecordTimeEncoding::Seconds));
    }
};

QTEST_GUILESS_MAIN(TestRecordPayloads)
#include "test_record_payloads.moc"
