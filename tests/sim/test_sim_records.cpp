/*
 * Tests how a simulated terminal stores attendance records and answers the commands that read,
 * count, clear, mark and write them. Most tests drive a SimTerminal directly through ask, which
 * takes the single reply frame the terminal's answer produces and splits it into status and data.
 * The fault and generation tests run a whole Simulator instead, the fault test over a TCP socket.
 * Records come from sampleRecord, so expected blocks can be rebuilt with EncodeRecordBlock from
 * user ranges written as short strings and parsed by expectedData. Time tests compare decoded
 * times as wall-clock text.
 */
#include "SimTerminal.h"
#include "Simulator.h"
#include "WireTestSupport.h"
#include "protocol/AttendanceRecordPayload.h"
#include "protocol/CommandCodes.h"
#include "protocol/HexText.h"
#include "protocol/RecordCountsPayload.h"
#include "protocol/RecordTime.h"

#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace tavrel::sim;
using namespace tavrel::protocol;

namespace {

// Serial of the terminal under test; ask addresses every request to it.
constexpr std::uint32_t kSerial = 5001;
constexpr int kStoredRecords = 26;
// kSecondsFirmware selects the seconds time encoding and kLegacyFirmware the legacy one, as
// timesAreStoredInTheFirmwaresEncoding shows.
const QString kSecondsFirmware = QStringLiteral("V1.53 80");
const QString kLegacyFirmware = QStringLiteral("V1.52 7F");
const QDateTime kFirstRecordTime(QDate(2024, 3, 5), QTime(8, 0));
constexpr int kReplyTimeoutMs = 2000;
constexpr int kQuietMs = 300;
// Interval at which a running terminal makes a record in recordsAreMadeWhileRunning.
constexpr int kGenerationIntervalMs = 50;

// Record i belongs to user i + 1; every field differs from record to record, so a reply that
// mixes up or garbles records does not match.
AttendanceRecord sampleRecord(int i) {
    // For example record 3 gets user 4, 08:03 encoded as seconds, then 8 (1 << 3), 3 and 0x10003.
    return {std::uint64_t(i + 1),
            std::uint32_t(
                *EncodeRecordTime(kFirstRecordTime.addSecs(60 * i), RecordTimeEncoding::Seconds)),
            std::uint8_t(1 << (i % 4)), std::uint8_t(i % 16), std::uint32_t(0x10000 + i)};
}

// A terminal holding records of users 1..26, the oldest readCount of them already collected.
std::unique_ptr<SimTerminal> terminalWithRecords(int readCount) {
    // Firmware with the seconds encoding, matching how sampleRecord encodes its times.
    TerminalConfig config;
    config.serial = kSerial;
    config.firmware = kSecondsFirmware;
    auto terminal = std::make_unique<SimTerminal>(config);
    // The third AppendRecord argument marks a record new, so records 0..readCount-1 start out
    // read; with readCount 20, users 21..26 are new.
    terminal->updateState([readCount](SimTerminalState& state) {
        for (int i = 0; i < kStoredRecords; ++i)
            QVERIFY(AppendRecord(state, sampleRecord(i), i >= readCount));
    });
    return terminal;
}

struct Answer {
    std::uint8_t status = 0;
    QByteArray data;
};

Answer ask(SimTerminal& terminal, std::uint8_t command, const QByteArray& data) {
    // A terminal without faults answers in one step; any other count ends the whole run through
    // qFatal.
    const QList<ReplyStep> steps = terminal.answer({kSerial, command, data});
    if (steps.size() != 1)
        qFatal("a terminal without faults answered in %d steps", int(steps.size()));
    const QByteArray frame = steps.first().bytes;
    // Byte 5 of a reply frame is the reply code and byte 6 the status; the data lies after the
    // header and is the frame length less the reply overhead.
    if (std::uint8_t(frame[5]) != ReplyCodeFor(command))
        qFatal("reply code %02x for command %02x", std::uint8_t(frame[5]), command);
    return {std::uint8_t(frame[6]), frame.sliced(kReplyHeaderSize, frame.size() - kReplyOverhead)};
}

// "0 3-7" = status 0 with the records of users 3 to 7; "0 -" = status 0 and no record;
// "1" = status 1 and no data.
QByteArray expectedData(const QString& expected) {
    // The first part is the status, which recordRead reads itself; a lone part means no data at
    // all.
    const QStringList parts = expected.split(u' ');
    if (parts.size() == 1)
        return {};
    std::vector<AttendanceRecord> records;
    if (parts[1] != u"-") {
        // For "0 3-7" the loop runs over users 3 to 7 and takes records 2 to 6, since record i
        // belongs to user i + 1.
        const QStringList range = parts[1].split(u'-');
        for (int user = range[0].toInt(); user <= range[1].toInt(); ++user)
            records.push_back(sampleRecord(user - 1));
    }
    return EncodeRecordBlock(records);
}

tavrel::protocol::RecordCounts countsOf(SimTerminal& terminal) {
    // value() assumes the counts reply decodes; the request carries no data.
    return DecodeRecordCounts(ask(terminal, Command::ReadRecordCounts, {}).data).value();
}

QByteArray recordReadReply(const std::vector<AttendanceRecord>& records) {
    // The whole frame a status-0 ReadRecords answer should put on the wire, for the TCP exchanges
    // in recordReadFaultsFollowTheirCounters.
    return EncodeReply(kSerial, ReplyCodeFor(Command::ReadRecords), 0, EncodeRecordBlock(records));
}

QString wallClock(const QDateTime& time) {
    // Compares times as text to the second, so two values with the same fields match whatever
    // their time spec.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray withBadCrc(QByteArray frame) {
    // Flips every bit of the first CRC byte, so the frame differs from a good one in that byte
    // alone.
    frame[frame.size() - kCrcSize] = char(frame[frame.size() - kCrcSize] ^ 0xFF);
    return frame;
}

} // namespace

class TestSimRecords : public QObject {
    Q_OBJECT
private slots:
    void recordRead_data() {
        // Each request is hex: a sub-command byte and a count, 0x19 being 25 and 0x1A 26. The rows
        // use 02 for new records, 01 for all records, 00 for the next block and 10 for the same
        // block again. Replies use the expectedData format.
        QTest::addColumn<int>("readCount");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("replies");

        // Nothing read yet: 25 new records give users 1..25, and the next block asked with count 1
        // yields user 26, the only one left.
        QTest::newRow("new records: 25, then the one left")
            << 0 << QStringList{"0219", "0001"} << QStringList{"0 1-25", "0 26-26"};
        // Users 1..20 are read, so the new-records block starts at user 21; a next block after it
        // is empty, still with status 0.
        QTest::newRow("new records start at the oldest new one")
            << 20 << QStringList{"0219", "0019"} << QStringList{"0 21-26", "0 -"};
        QTest::newRow("all records include the read ones")
            << 20 << QStringList{"0119", "0003"} << QStringList{"0 1-25", "0 26-26"};
        // Asking for the same block repeats 6..10 as often as asked without moving on, and the
        // next request continues at 11.
        QTest::newRow("a block again, then the next one")
            << 0 << QStringList{"0105", "0005", "1005", "1005", "0005"}
            << QStringList{"0 1-5", "0 6-10", "0 6-10", "0 6-10", "0 11-15"};
        QTest::newRow("again after the first block")
            << 0 << QStringList{"0219", "1019"} << QStringList{"0 1-25", "0 1-25"};
        QTest::newRow("past the end: no records")
            << 0 << QStringList{"0119", "0019", "0019"} << QStringList{"0 1-25", "0 26-26", "0 -"};
        QTest::newRow("no new records") << 26 << QStringList{"0219"} << QStringList{"0 -"};
        // Counts outside 1..25, an unknown sub-command and request lengths other than two bytes
        // all get status 1 and no data.
        QTest::newRow("count 0") << 0 << QStringList{"0200"} << QStringList{"1"};
        QTest::newRow("count 26") << 0 << QStringList{"021A"} << QStringList{"1"};
        QTest::newRow("unknown sub-command") << 0 << QStringList{"0319"} << QStringList{"1"};
        // Next and same block need an earlier first block to refer to.
        QTest::newRow("next block before a first one")
            << 0 << QStringList{"0019"} << QStringList{"1"};
        QTest::newRow("same block before a first one")
            << 0 << QStringList{"1019"} << QStringList{"1"};
        QTest::newRow("one data byte") << 0 << QStringList{"02"} << QStringList{"1"};
        QTest::newRow("three data bytes") << 0 << QStringList{"021900"} << QStringList{"1"};
    }

    void recordRead() {
        QFETCH(int, readCount);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, replies);
        auto terminal = terminalWithRecords(readCount);
        // Requests run in order against one terminal, since each may depend on where the previous
        // read left off.
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const Answer answer =
                ask(*terminal, Command::ReadRecords, QByteArray::fromHex(requests[i].toLatin1()));
            // The status is the first space-separated part of the expected reply.
            QCOMPARE(answer.status, std::uint8_t(replies[i].section(u' ', 0, 0).toInt()));
            QCOMPARE(HexBytes(answer.data), HexBytes(expectedData(replies[i])));
        }
    }

    void clearOrMark_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("allRecords");
        QTest::addColumn<int>("newRecords");

        // A request is a sub-command byte and a 3-byte count: 02 marks that many of the oldest
        // records read, 01 with count 0 marks none, and 00 with count 0 clears everything.
        QTest::newRow("mark 26 read") << QByteArray::fromHex("0200001A") << 0 << 26 << 0;
        QTest::newRow("mark the oldest 3") << QByteArray::fromHex("02000003") << 0 << 26 << 23;
        // A count beyond the 26 stored marks all of them.
        QTest::newRow("mark more than there are")
            << QByteArray::fromHex("02FFFFFF") << 0 << 26 << 0;
        QTest::newRow("mark none") << QByteArray::fromHex("01000000") << 0 << 26 << 26;
        QTest::newRow("clear") << QByteArray::fromHex("00000000") << 0 << 0 << 0;
        // Clearing takes no count; a non-zero one is refused and nothing changes.
        QTest::newRow("clear with a count") << QByteArray::fromHex("00000001") << 1 << 26 << 26;
        QTest::newRow("unknown sub-command") << QByteArray::fromHex("03000000") << 1 << 26 << 26;
        QTest::newRow("two data bytes") << QByteArray::fromHex("0200") << 1 << 26 << 26;
    }

    void clearOrMark() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(int, allRecords);
        QFETCH(int, newRecords);
        auto terminal = terminalWithRecords(0);
        QCOMPARE(int(ask(*terminal, Command::ClearOrMarkRecords, request).status), status);
        const tavrel::protocol::RecordCounts counts = countsOf(*terminal);
        QCOMPARE(counts.RecordCount, allRecords);
        QCOMPARE(counts.NewRecordCount, newRecords);

        // Whatever was marked, the new records that are left are the youngest ones.
        const Answer next = ask(*terminal, Command::ReadRecords, QByteArray::fromHex("0219"));
        const std::vector<AttendanceRecord> block = DecodeRecordBlock(next.data);
        // The block holds at most kMaxRecordsPerBlock; after marking the oldest 3, 23 are new and
        // the block starts at user 26 - 23 + 1 = 4.
        QCOMPARE(qsizetype(block.size()), qsizetype(std::min(newRecords, kMaxRecordsPerBlock)));
        if (newRecords > 0)
            QCOMPARE(block.front().userid, std::uint64_t(kStoredRecords - newRecords + 1));
    }

    void clearingForgetsWhereTheReadStood_data() {
        QTest::addColumn<std::uint8_t>("command");
        QTest::addColumn<QByteArray>("data");
        // Clearing the records and initialising the terminal must both empty the store.
        QTest::newRow("clear") << Command::ClearOrMarkRecords << QByteArray(4, '\0');
        QTest::newRow("initialise") << Command::InitialiseTerminal << QByteArray();
    }

    void clearingForgetsWhereTheReadStood() {
        QFETCH(std::uint8_t, command);
        QFETCH(QByteArray, data);
        auto terminal = terminalWithRecords(0);
        // A first read of all records sets a position that a next-block read could follow.
        QCOMPARE(int(ask(*terminal, Command::ReadRecords, QByteArray::fromHex("0119")).status), 0);
        QCOMPARE(int(ask(*terminal, command, data).status), 0);
        QVERIFY(terminal->snapshot().records.isEmpty());
        // After the store is emptied, next block fails with status 1 as it does before any first
        // block, so the position went along with the records.
        QCOMPARE(int(ask(*terminal, Command::ReadRecords, QByteArray::fromHex("0019")).status), 1);
    }

    void writtenRecordsAreAppendedAsNew() {
        // All 26 start read, so the written record is the only new one afterwards.
        auto terminal = terminalWithRecords(kStoredRecords);
        // A 14-byte record in wire form; written.first(13) below is one byte short and must be
        // refused without being stored.
        const QByteArray written = QByteArray::fromHex("0000000001000151800100000000");
        const Answer answer = ask(*terminal, Command::WriteRecord, written);
        QCOMPARE(int(answer.status), 0);
        QVERIFY(answer.data.isEmpty());
        QCOMPARE(int(ask(*terminal, Command::WriteRecord, written.first(13)).status), 1);

        const tavrel::protocol::RecordCounts counts = countsOf(*terminal);
        QCOMPARE(counts.RecordCount, kStoredRecords + 1);
        QCOMPARE(counts.NewRecordCount, 1);
        // The new-records block is a count byte of 1 followed by the written bytes unchanged.
        QCOMPARE(HexBytes(ask(*terminal, Command::ReadRecords, QByteArray::fromHex("0219")).data),
                 HexBytes("\x01" + written));
    }

    void aFullTerminalTakesNoMoreRecords() {
        auto terminal = terminalWithRecords(0);
        terminal->updateState([](SimTerminalState& state) {
            // AppendRecord returns false once the store is full, which ends the loop at
            // kMaxStoredRecords.
            while (AppendRecord(state, sampleRecord(0))) {
            }
            QCOMPARE(state.records.size(), kMaxStoredRecords);
            // AddRecord, which builds a record from a user and a time, is refused too.
            QVERIFY(!AddRecord(state, 1, kFirstRecordTime));
        });
        const QByteArray written = EncodeAttendanceRecord(sampleRecord(1));
        // Over the command interface a full store answers WriteRecord with status 1 and the count
        // stays at the maximum.
        QCOMPARE(int(ask(*terminal, Command::WriteRecord, written).status), 1);
        QCOMPARE(countsOf(*terminal).RecordCount, int(kMaxStoredRecords));
    }

    void timesAreStoredInTheFirmwaresEncoding_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QDateTime>("time");
        // -1: the encoding cannot express the time, so no record is stored.
        QTest::addColumn<qint64>("value");

        // Worked values: the seconds encoding gives 86400 for 2000-01-03 00:00, so it counts from
        // 2000-01-02 00:00 and 2000-01-01 23:59 falls before it; the legacy encoding gives 2 *
        // 86400 for the same moment, and an empty firmware text selects it too.
        const QDateTime secondDayOn(QDate(2000, 1, 3), QTime(0, 0));
        const QDateTime lastDayOf2000(QDate(2000, 12, 31), QTime(10, 0));
        QTest::newRow("seconds") << kSecondsFirmware << secondDayOn << qint64(86400);
        QTest::newRow("legacy") << kLegacyFirmware << secondDayOn << qint64(2 * 86400);
        QTest::newRow("no firmware text is legacy") << QString() << secondDayOn << qint64(172800);
        // From 2 January to 31 December of the leap year 2000 are 364 days, plus 10 hours as 36000
        // seconds.
        QTest::newRow("seconds: last day of a leap year")
            << kSecondsFirmware << lastDayOf2000 << qint64(364 * 86400 + 36000);
        QTest::newRow("legacy: a day its calendar skips")
            << kLegacyFirmware << lastDayOf2000 << qint64(-1);
        QTest::newRow("seconds: before the epoch")
            << kSecondsFirmware << QDateTime(QDate(2000, 1, 1), QTime(23, 59)) << qint64(-1);
    }

    void timesAreStoredInTheFirmwaresEncoding() {
        QFETCH(QString, firmware);
        QFETCH(QDateTime, time);
        QFETCH(qint64, value);
        SimTerminalState state;
        state.firmware = firmware;
        // AddRecord reports whether it stored a record, and stores none when the time cannot be
        // encoded.
        QCOMPARE(AddRecord(state, 42, time), value >= 0);
        QCOMPARE(state.records.size(), qsizetype(value >= 0 ? 1 : 0));
        if (value < 0)
            return;
        const AttendanceRecord& stored = state.records.first().record;
        QCOMPARE(qint64(stored.checkTime), value);
        // Decoding with the state's own encoding must give back the wall-clock time that went in.
        QCOMPARE(wallClock(DecodeRecordTime(stored.checkTime, state.recordTimeEncoding())),
                 wallClock(time));
    }

    void recordsMadeAtStart_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("stepSeconds");
        QTest::addColumn<QStringList>("times");

        // Three records 90 s apart starting at kFirstRecordTime.
        QTest::newRow("seconds") << kSecondsFirmware << kFirstRecordTime << 90
                                 << QStringList{"2024-03-05 08:00:00", "2024-03-05 08:01:30",
                                                "2024-03-05 08:03:00"};
        // The legacy calendar has no 31 December in 2000; those times are passed over.
        QTest::newRow("legacy across a skipped day")
            << kLegacyFirmware << QDateTime(QDate(2000, 12, 30), QTime(23, 0)) << 12 * 3600
            << QStringList{"2000-12-30 23:00:00", "2001-01-01 11:00:00", "2001-01-01 23:00:00"};
    }

    void recordsMadeAtStart() {
        QFETCH(QString, firmware);
        QFETCH(QDateTime, start);
        QFETCH(int, stepSeconds);
        QFETCH(QStringList, times);
        TerminalConfig config;
        config.firmware = firmware;
        // One record per expected time; readAtStart 1 leaves the first one read and the rest new.
        config.records.atStart = int(times.size());
        config.records.readAtStart = 1;
        config.records.users = {7, 8};
        config.records.startTime = start;
        config.records.stepSeconds = stepSeconds;
        // The start records exist as soon as the SimTerminal is built, so a snapshot taken at once
        // shows them without starting anything.
        const SimTerminalState state = SimTerminal(config).snapshot();

        QCOMPARE(state.records.size(), times.size());
        for (qsizetype i = 0; i < times.size(); ++i) {
            const SimRecord& stored = state.records[i];
            QCOMPARE(
                wallClock(DecodeRecordTime(stored.record.checkTime, state.recordTimeEncoding())),
                times[i]);
            // Users alternate by stored index, so skipped legacy times do not disturb the order 7,
            // 8, 7.
            QCOMPARE(stored.record.userid, std::uint64_t(i % 2 == 0 ? 7 : 8));
            QCOMPARE(stored.isNew, i >= 1);
        }
    }

    void recordsAreMadeWhileRunning() {
        TerminalConfig config;
        config.serial = kSerial;
        config.firmware = kSecondsFirmware;
        config.records.users = {3, 4};
        // A record every 50 ms, its user taken in turn from 3 and 4.
        config.records.intervalMs = kGenerationIntervalMs;
        Simulator simulator({config});
        QVERIFY(simulator.start());
        // Waits up to 2 s for three records, then stops the simulator before taking the snapshot.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.state(kSerial)->records.size() >= 3, kReplyTimeoutMs);
        simulator.stop();

        const SimTerminalState state = *simulator.state(kSerial);
        QCOMPARE(state.records[0].record.userid, std::uint64_t(3));
        QCOMPARE(state.records[1].record.userid, std::uint64_t(4));
        QVERIFY(state.records.last().isNew);
        // Stamped with the terminal's clock, not some fixed time.
        const QDateTime stamped =
            DecodeRecordTime(state.records.last().record.checkTime, state.recordTimeEncoding());
        const QDateTime now = state.clock();
        // The clock's date and time are read as UTC fields, and the stamp may differ from them by
        // at most 2 s.
        QVERIFY2(qAbs(QDateTime(now.date(), now.time(), Qt::UTC).secsTo(stamped)) <= 2,
                 qPrintable(stamped.toString(Qt::ISODate)));

        // Stopped terminals make no more records.
        QTest::qWait(4 * kGenerationIntervalMs);
        // Four intervals of waiting would have added records if making them went on after stop.
        QCOMPARE(simulator.state(kSerial)->records.size(), state.records.size());
    }

    void recordReadFaultsFollowTheirCounters() {
        TerminalConfig config;
        config.serial = kSerial;
        config.firmware = kSecondsFirmware;
        // Counters in the fault plan: one clean record read, then two with a bad CRC, one with no
        // answer, and one answered only after lateReplyMs; each record read uses up one count in
        // that order.
        config.faults.recordReadsBeforeFault = 1;
        config.faults.badCrcRecordReads = 2;
        config.faults.silentRecordReads = 1;
        config.faults.lateRecordReads = 1;
        config.faults.lateReplyMs = kQuietMs;
        Simulator simulator({config});
        QVERIFY(simulator.start());
        // Records are added after start through updateState, 26 of them, so the blocks below are
        // users 1..25 and then 26.
        simulator.updateState(kSerial, [](SimTerminalState& state) {
            for (int i = 0; i < kStoredRecords; ++i)
                AppendRecord(state, sampleRecord(i));
        });
        QTcpSocket socket;
        // The first endpoint's address has the form host:port and is split at the colon.
        const QString address = simulator.endpoints().first().address;
        socket.connectToHost(QHostAddress(address.section(u':', 0, 0)),
                             quint16(address.section(u':', 1).toUInt()));
        QVERIFY(socket.waitForConnected(kReplyTimeoutMs));

        std::vector<AttendanceRecord> firstBlock;
        for (int i = 0; i < 25; ++i)
            firstBlock.push_back(sampleRecord(i));
        const QByteArray first = recordReadReply(firstBlock);
        const QByteArray second = recordReadReply({sampleRecord(25)});
        const QByteArray counts = EncodeReply(kSerial, ReplyCodeFor(Command::ReadRecordCounts), 0,
                                              QByteArray::fromHex("00000000000000000000000000001A"
                                                                  "00001A"));
        const QByteArray nothing = recordReadReply({});
        const QByteArray interim = EncodeReply(kSerial, kInterimReply, 0);
        // Each exchange pairs a request with the exact bytes expected back, empty for silence, and
        // a least time the answer must take.
        const struct {
            std::uint8_t command;
            const char* data;
            QByteArray reply;
            int atLeastMs = 0;
        } exchanges[] = {
            {Command::ReadRecords, "0219", first},
            {Command::ReadRecords, "0001", withBadCrc(second)},
            // Other commands neither suffer nor use up the record read's faults.
            {Command::ReadRecordCounts, "", counts},
            {Command::ReadRecords, "1001", withBadCrc(second)},
            // Unheard, so asking again still gets the same block.
            {Command::ReadRecords, "1001", {}},
            // Answered at once, but only with an interim reply: the block comes later.
            {Command::ReadRecords, "1001", interim + second, kQuietMs},
            {Command::ReadRecords, "1001", second},
            {Command::ReadRecords, "0001", nothing},
        };
        // The bad-CRC reply still moved the position on to user 26, so the later same-block
        // requests 1001 keep getting user 26 until 0001 goes past the end.
        for (const auto& exchange : exchanges) {
            QElapsedTimer clock;
            clock.start();
            socket.write(
                wire::request(kSerial, exchange.command, QByteArray::fromHex(exchange.data)));
            // Silence is checked by waiting kQuietMs; otherwise exactly the expected length is
            // read.
            const QByteArray received =
                exchange.reply.isEmpty()
                    ? wire::readFor(socket, kQuietMs)
                    : wire::readBytes(socket, exchange.reply.size(), kReplyTimeoutMs);
            QCOMPARE(HexBytes(received), HexBytes(exchange.reply));
            QVERIFY(clock.elapsed() >= exchange.atLeastMs);
        }
        // Every counter is used up, and the plain badCrc flag stayed false, so the bad-CRC replies
        // came from the counter alone.
        const FaultPlan left = *simulator.faults(kSerial);
        QCOMPARE(left.recordReadsBeforeFault, 0);
        QCOMPARE(left.badCrcRecordReads, 0);
        QCOMPARE(left.silentRecordReads, 0);
        QCOMPARE(left.lateRecordReads, 0);
        QVERIFY(!left.badCrc);
    }
};

QTEST_GUILESS_MAIN(TestSimRecords)
#include "test_sim_records.moc"
