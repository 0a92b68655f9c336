/*
 * Checks how simulator configuration JSON becomes terminal settings: every field read into
 * TerminalConfig, RecordGeneration and FaultPlan, and defaults for what is left out. Bad input is
 * refused with a message that names the terminal and section; the tests match on a fragment of it
 * and require the terminal list to be empty. LoadSimConfig puts the file path in front of such
 * messages and reports a file it cannot read. The demo configuration shipped with the simulator is
 * also loaded and checked.
 */
#include "SimConfig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel::sim;

namespace {

// Wraps the given text in a top-level "terminals" array; passing two objects separated by a comma
// gives two terminals.
QByteArray withTerminal(const QByteArray& terminal) {
    return R"({"terminals": [)" + terminal + "]}";
}

} // namespace

class TestSimConfig : public QObject {
    Q_OBJECT
private slots:
    // Uses the largest accepted values where there is a limit: serial 4294967295 (32 bits), cards
    // 16777215 (24 bits), a user of 1099511627775 (five bytes) and generate 100000. It also mixes
    // separators in the hex text.
    void readsEveryField() {
        const SimConfig config = ParseSimConfig(R"({"terminals": [
            {"serial": 4294967295, "model": "MK700", "firmware": "V1.52 7F",
             "transport": "tcp", "host": "127.0.0.1", "port": 5010,
             "parameterBlock1": "01 02 03 04 05 06 07 08",
             "counts": {"users": 1, "fingerprints": 2, "passwords": 3, "cards": 16777215},
             "records": {"generate": 100000, "read": 40, "users": [1001, 1099511627775],
                         "startTime": "2024-03-05 08:00:00", "stepSeconds": 30,
                         "everySeconds": 10},
             "faults": {"badCrc": true, "interimReplies": 2, "interimGapMs": 30,
                        "endlessInterimReplies": true,
                        "noise": "00:ff", "noiseGapMs": 40, "delayMs": 50, "pieceSize": 3,
                        "pieceGapMs": 6, "silent": true, "dropConnection": true,
                        "answerToSerial": 7, "recordReadsBeforeFault": 1,
                        "badCrcRecordReads": 3, "silentRecordReads": 2,
                        "shortCountRecordReads": 4, "shortCountBy": 7,
                        "recordReadDelayMs": 20,
                        "lateRecordReads": 4, "lateReplyMs": 1500,
                        "refusedUserWrites": 1, "refusedTemplateReads": 2,
                        "refusedTemplateWrites": 3}},
            {"serial": 0, "transport": "pty", "bus": "line1"}]})");
        QVERIFY2(config.ok(), qPrintable(config.error));
        QCOMPARE(config.terminals.size(), 2);

        const TerminalConfig& tcp = config.terminals[0];
        QCOMPARE(tcp.serial, 4294967295u);
        QCOMPARE(tcp.model, QStringLiteral("MK700"));
        QCOMPARE(tcp.firmware, QStringLiteral("V1.52 7F"));
        QCOMPARE(tcp.transport, Transport::Tcp);
        QCOMPARE(tcp.port, 5010);
        QCOMPARE(tcp.parameterBlock1, QByteArray::fromHex("0102030405060708"));
        QCOMPARE(tcp.counts, (RecordCounts{1, 2, 3, 16777215}));
        // The JSON names differ from the fields: "generate" is atStart, "read" is readAtStart, and
        // "everySeconds" 10 becomes intervalMs 10000.
        RecordGeneration records;
        records.atStart = 100000;
        records.readAtStart = 40;
        records.users = {1001, 1099511627775};
        records.startTime = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
        records.stepSeconds = 30;
        records.intervalMs = 10000;
        QVERIFY(tcp.records == records);
        FaultPlan faults;
        faults.badCrc = true;
        faults.interimReplies = 2;
        faults.interimGapMs = 30;
        faults.endlessInterimReplies = true;
        faults.noise = QByteArray::fromHex("00FF");
        faults.noiseGapMs = 40;
        faults.delayMs = 50;
        faults.pieceSize = 3;
        faults.pieceGapMs = 6;
        faults.silent = true;
        faults.dropConnection = true;
        faults.answerToSerial = 7;
        faults.recordReadsBeforeFault = 1;
        faults.badCrcRecordReads = 3;
        faults.silentRecordReads = 2;
        faults.shortCountRecordReads = 4;
        faults.shortCountBy = 7;
        faults.recordReadDelayMs = 20;
        faults.lateRecordReads = 4;
        faults.lateReplyMs = 1500;
        faults.refusedUserWrites = 1;
        faults.refusedTemplateReads = 2;
        faults.refusedTemplateWrites = 3;
        QVERIFY(tcp.faults == faults);
        // A pty terminal given only serial, transport and bus gets the default faults, counts and
        // record generation.
        QVERIFY(tcp.bus.isEmpty());

        const TerminalConfig& pty = config.terminals[1];
        QCOMPARE(pty.transport, Transport::Pty);
        QCOMPARE(pty.bus, QStringLiteral("line1"));
        QVERIFY(pty.faults == FaultPlan{});
        QCOMPARE(pty.counts, RecordCounts{});
        QVERIFY(pty.records == RecordGeneration{});
    }

    void refusesBadInput_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");

        // Each expected error only has to appear somewhere in the message, so a row pins the part
        // that matters, such as the "terminal 1 faults:" prefix or the allowed range.
        QTest::newRow("not JSON") << QByteArray("{\"terminals\": [") << "not valid JSON";
        QTest::newRow("no list") << QByteArray("{}") << "non-empty \"terminals\"";
        QTest::newRow("empty list")
            << QByteArray(R"({"terminals": []})") << "non-empty \"terminals\"";
        QTest::newRow("top level is a list") << QByteArray("[]") << "non-empty \"terminals\"";
        QTest::newRow("terminal not an object") << withTerminal("5") << "terminal 1: must be";
        QTest::newRow("serial missing")
            << withTerminal(R"({"model": "X"})") << "terminal 1: \"serial\" is missing";
        // 4294967296 is one past the largest serial accepted in readsEveryField.
        QTest::newRow("serial too large")
            << withTerminal(R"({"serial": 4294967296})")
            << "\"serial\" must be a whole number from 0 to 4294967295";
        QTest::newRow("serial negative")
            << withTerminal(R"({"serial": -1})") << "\"serial\" must be";
        QTest::newRow("serial fraction")
            << withTerminal(R"({"serial": 1.5})") << "\"serial\" must be";
        QTest::newRow("serial as text")
            << withTerminal(R"({"serial": "12"})") << "\"serial\" must be";
        // The clash is reported on the second terminal, the one that repeats serial 9.
        QTest::newRow("serial twice") << withTerminal(R"({"serial": 9}, {"serial": 9})")
                                      << "terminal 2: serial number 9 is used twice";
        QTest::newRow("unknown transport")
            << withTerminal(R"({"serial": 1, "transport": "usb"})") << "unknown transport \"usb\"";
        QTest::newRow("port out of range")
            << withTerminal(R"({"serial": 1, "port": 65536})") << "\"port\" must be";
        // The host must be a loopback address written as a number; the name "localhost" is refused
        // as well.
        QTest::newRow("host not loopback")
            << withTerminal(R"({"serial": 1, "host": "10.0.0.1"})") << "not a loopback";
        QTest::newRow("host name")
            << withTerminal(R"({"serial": 1, "host": "localhost"})") << "not a loopback";
        // A port is refused on a pty terminal because it belongs to tcp.
        QTest::newRow("port on a pty")
            << withTerminal(R"({"serial": 1, "transport": "pty", "port": 1})") << "belong to tcp";
        QTest::newRow("model too long") << withTerminal(R"({"serial": 1, "model": "ABCDEFGHI"})")
                                        << "\"model\" is longer than 8";
        QTest::newRow("parameter block size")
            << withTerminal(R"({"serial": 1, "parameterBlock1": "00"})") << "must be 8 bytes";
        // 16777216 is one past the largest 24-bit count.
        QTest::newRow("count too large")
            << withTerminal(R"({"serial": 1, "counts": {"users": 16777216}})")
            << "terminal 1 counts: \"users\" must be";
        // newRecords cannot be set; it is counted from the terminal's records.
        QTest::newRow("record counts are not configured")
            << withTerminal(R"({"serial": 1, "counts": {"newRecords": 2}})")
            << "terminal 1 counts: \"newRecords\" is counted from the terminal's records";
        // 100001 is one past the largest generate value accepted.
        QTest::newRow("more records than a terminal holds")
            << withTerminal(R"({"serial": 1, "records": {"generate": 100001}})")
            << "terminal 1 records: \"generate\" must be a whole number from 0 to 100000";
        QTest::newRow("more read than generated")
            << withTerminal(R"({"serial": 1, "records": {"generate": 2, "read": 3}})")
            << "\"read\" is more than \"generate\"";
        QTest::newRow("no users") << withTerminal(R"({"serial": 1, "records": {"users": []}})")
                                  << "\"users\" must be a non-empty list";
        // 1099511627776 is one past the largest five-byte user number, and it gets the same
        // message as an empty list or a user given as text.
        QTest::newRow("user beyond five bytes")
            << withTerminal(R"({"serial": 1, "records": {"users": [1, 1099511627776]}})")
            << "\"users\" must be a non-empty list";
        QTest::newRow("user as text")
            << withTerminal(R"({"serial": 1, "records": {"users": ["1001"]}})")
            << "\"users\" must be a non-empty list";
        QTest::newRow("start time not a time")
            << withTerminal(R"({"serial": 1, "records": {"startTime": "2024-03-05"}})")
            << "\"startTime\" must look like";
        // Which start times can be stored depends on the firmware: V1.52 7F refuses 2000-12-31 and
        // V1.53 80 refuses 2000-01-01.
        QTest::newRow("start time the legacy calendar skips")
            << withTerminal(R"({"serial": 1, "firmware": "V1.52 7F",
                                "records": {"startTime": "2000-12-31 08:00:00"}})")
            << "cannot be stored by firmware \"V1.52 7F\"";
        QTest::newRow("start time before the seconds epoch")
            << withTerminal(R"({"serial": 1, "firmware": "V1.53 80",
                                "records": {"startTime": "2000-01-01 08:00:00"}})")
            << "cannot be stored by firmware";
        QTest::newRow("step of zero")
            << withTerminal(R"({"serial": 1, "records": {"stepSeconds": 0}})")
            << "\"stepSeconds\" must be";
        QTest::newRow("negative interval")
            << withTerminal(R"({"serial": 1, "records": {"everySeconds": -1}})")
            << "\"everySeconds\" must be";
        QTest::newRow("misspelt record key")
            << withTerminal(R"({"serial": 1, "records": {"generated": 5}})")
            << "terminal 1 records: unknown key \"generated\"";
        QTest::newRow("negative record fault")
            << withTerminal(R"({"serial": 1, "faults": {"badCrcRecordReads": -1}})")
            << "\"badCrcRecordReads\" must be";
        QTest::newRow("bad hex noise")
            << withTerminal(R"({"serial": 1, "faults": {"noise": "0G"}})")
            << "terminal 1 faults: \"noise\" is not hexadecimal";
        // An odd number of hex digits is refused like a non-hex digit.
        QTest::newRow("odd hex noise")
            << withTerminal(R"({"serial": 1, "faults": {"noise": "A5 0"}})")
            << "\"noise\" is not hexadecimal";
        QTest::newRow("negative delay")
            << withTerminal(R"({"serial": 1, "faults": {"delayMs": -5}})") << "\"delayMs\" must be";
        // Flags must be JSON booleans; the number 1 is refused.
        QTest::newRow("flag not boolean")
            << withTerminal(R"({"serial": 1, "faults": {"silent": 1}})")
            << "\"silent\" must be true or false";
        QTest::newRow("faults not an object")
            << withTerminal(R"({"serial": 1, "faults": []})") << "\"faults\" must be an object";
        QTest::newRow("misspelt fault")
            << withTerminal(R"({"serial": 1, "faults": {"badCRC": true}})")
            << "terminal 1 faults: unknown key \"badCRC\"";
        // Unknown keys are refused in every section, which catches misspelt names such as
        // "generated" and "badCRC".
        QTest::newRow("unknown terminal key") << withTerminal(R"({"serial": 1, "speed": 9600})")
                                              << "terminal 1: unknown key \"speed\"";
    }

    void refusesBadInput() {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const SimConfig config = ParseSimConfig(json);
        QVERIFY2(config.error.contains(error), qPrintable(config.error));
        // A refused configuration returns no terminals at all, not the ones that parsed.
        QVERIFY(config.terminals.isEmpty());
    }

    // Errors from a file start with its path: "cannot read <path>" when it is missing, "<path>:
    // terminal 1:" when its content is refused.
    void namesTheFileInItsErrors() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.json"));
        SimConfig config = LoadSimConfig(missing);
        QVERIFY2(config.error.startsWith(QStringLiteral("cannot read ") + missing),
                 qPrintable(config.error));

        const QString broken = dir.filePath(QStringLiteral("broken.json"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(withTerminal(R"({"serial": 1, "transport": "modem"})"));
        file.close();
        config = LoadSimConfig(broken);
        QVERIFY2(config.error.startsWith(broken + QStringLiteral(": terminal 1:")),
                 qPrintable(config.error));
    }

    void demoConfigLoads() {
        // The demo must have four terminals, records generated at start, and exactly one terminal
        // (intervalMs above zero) that keeps generating while running.
        const SimConfig config = LoadSimConfig(QStringLiteral(TAVREL_SIM_DEMO_CONFIG));
        QVERIFY2(config.ok(), qPrintable(config.error));
        QCOMPARE(config.terminals.size(), 4);
        int generated = 0;
        int generatingWhileRunning = 0;
        for (const TerminalConfig& terminal : config.terminals) {
            generated += terminal.records.atStart;
            generatingWhileRunning += terminal.records.intervalMs > 0 ? 1 : 0;
        }
        QVERIFY(generated > 0);
        QCOMPARE(generatingWhileRunning, 1);
    }
};

QTEST_GUILESS_MAIN(TestSimConfig)
#include "test_sim_config.moc"
