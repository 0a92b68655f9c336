/*
 * Checks the link layer's text formats and lookups, each against fixed expected values. The frame
 * log writes request and reply lines into one file per day, reports a failing folder once, and
 * drops days beyond what it keeps. A clock function can be passed to it, so a test can move time
 * across midnight. Terminal addresses are parsed into host and port, and numeric hosts are spelled
 * canonically. A port directory merges configured and system serial ports under numbers. Most
 * cases are table-driven through QTest `_data` slots.
 */
#include "link/FrameLog.h"
#include "link/PortDirectory.h"
#include "link/TcpChannel.h"
#include "link/TerminalAddress.h"
#include "protocol/HexText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel::link;
using PortMap = QMap<int, QString>;

class TestLinkFormats : public QObject {
    Q_OBJECT
private slots:
    void logLines() {
        // The hex text is well formed, so dereferencing the optional result is safe to rely on
        // here.
        const QByteArray request =
            *tavrel::protocol::ParseHexBytes("A5 00 00 00 01 4F 00 00 F5 C6");
        // A request line is the time as HH:MM:SS, two spaces, upper-case hex bytes separated by
        // spaces, then CRLF.
        QCOMPARE(RequestLogLine(QTime(10, 15, 30), request),
                 QStringLiteral("10:15:30  A5 00 00 00 01 4F 00 00 F5 C6\r\n"));
        // A reply line carries no time: each byte follows a single space, so the line starts with
        // one.
        QCOMPARE(ReplyLogLine(QByteArray::fromHex("a5ff0a")), QStringLiteral(" A5 FF 0A\r\n"));
        // Daily file names are the ISO date with zero-padded month and day, plus ".txt".
        QCOMPARE(LogFileName(QDate(2024, 3, 5)), QStringLiteral("2024-03-05.txt"));
    }

    void logAppendsAndSurvivesAnUnwritableFolder() {
        QTemporaryDir dir;
        // No clock is given, so the file written is the one named for today's real date.
        FrameLog log(dir.path());
        QVERIFY(log.WriteLog(QStringLiteral("a\r\n")));
        // The second write appends to the first rather than replacing it, as the comparison of the
        // whole file below shows.
        QVERIFY(log.WriteLog(QStringLiteral("b\r\n")));
        QFile file(dir.filePath(LogFileName(QDate::currentDate())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a\r\nb\r\n"));

        // A plain file where the Log folder should be: writing fails, nothing throws.
        QFile blocker(dir.filePath(QStringLiteral("Log")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path of a plain file is given as the log folder, so the log cannot open any file
        // inside it.
        FrameLog broken(blocker.fileName());
        // Reported once, not once per line.
        const QRegularExpression notWritten(QStringLiteral("frame log not written"));
        // ignoreMessage absorbs one matching warning and fails the test if none comes.
        // failOnWarning then fails on any further match, so exactly one warning is allowed.
        QTest::ignoreMessage(QtWarningMsg, notWritten);
        QTest::failOnWarning(notWritten);
        QVERIFY(!broken.WriteLog(QStringLiteral("x\r\n")));
        QVERIFY(!broken.WriteLog(QStringLiteral("x\r\n")));
        // logRequest returns nothing to check; its only test is that it does not raise a second
        // warning.
        broken.logRequest(QByteArray::fromHex("a5"));
    }

    // The file of the day the line is written on, switching over at midnight between two
    // lines, in the same format.
    void logFollowsTheDay() {
        QTemporaryDir dir;
        QDateTime now(QDate(2024, 3, 5), QTime(23, 59, 59));
        // The lambda holds `now` by reference, so moving `now` later changes the time the log
        // sees.
        FrameLog log(dir.path(), [&now] { return now; });
        const QByteArray request = QByteArray::fromHex("a5000000014f0000f5c6");
        log.logRequest(request);
        // 23:59:59 plus 2 s is 00:00:01 on 2024-03-06. The reply and the next request therefore go
        // to the new day's file.
        now = now.addSecs(2);
        // The reply lands apart from its request, which went to 2024-03-05's file; the log follows
        // the clock, not the exchange.
        log.logReply(QByteArray::fromHex("a5ff"));
        log.logRequest(request);
        const auto contents = [&](QDate day) {
            QFile file(dir.filePath(LogFileName(day)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
        };
        QCOMPARE(contents(QDate(2024, 3, 5)),
                 QByteArray("23:59:59  A5 00 00 00 01 4F 00 00 F5 C6\r\n"));
        QCOMPARE(contents(QDate(2024, 3, 6)),
                 QByteArray(" A5 FF\r\n00:00:01  A5 00 00 00 01 4F 00 00 F5 C6\r\n"));
    }

    // A log that runs past midnight lets go of the day that falls out of the days it keeps.
    void logKeepsItsDaysAcrossMidnight() {
        QTemporaryDir dir;
        QDateTime now(QDate(2024, 3, 5), QTime(23, 59, 59));
        FrameLog log(dir.path(), [&now] { return now; });
        // Keeping two days means that on 2024-03-06 only the files for 03-05 and 03-06 stay.
        log.keepDays(2);
        QVERIFY(log.WriteLog(QStringLiteral("a\r\n")));
        QVERIFY(log.WriteLog(QStringLiteral("b\r\n"))); // once a day, not once a line
        QVERIFY(QFile::exists(dir.filePath(LogFileName(QDate(2024, 3, 5)))));
        // An older day's file is made by hand, after the log's first write of the day has already
        // passed.
        QFile earlier(dir.filePath(LogFileName(QDate(2024, 3, 4))));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        QVERIFY(log.WriteLog(QStringLiteral("c\r\n")));
        QVERIFY(earlier.exists()); // made within the day: it goes at the next day's start
        now = now.addSecs(2);
        // This is the first write on 2024-03-06, so pruning runs again and removes 03-04.
        QVERIFY(log.WriteLog(QStringLiteral("d\r\n")));
        QVERIFY(!earlier.exists());
        QVERIFY(QFile::exists(dir.filePath(LogFileName(QDate(2024, 3, 5)))));
        QVERIFY(QFile::exists(dir.filePath(LogFileName(QDate(2024, 3, 6)))));
    }

    void terminalAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0: refused
        // An address with no port gets 5010, as in the plain, spaces and bare IPv6 rows.
        QTest::newRow("plain") << "192.168.1.201"
                               << "192.168.1.201" << 5010;
        QTest::newRow("with port") << "127.0.0.1:5011"
                                   << "127.0.0.1" << 5011;
        QTest::newRow("spaces") << " 10.0.0.5 "
                                << "10.0.0.5" << 5010;
        QTest::newRow("name") << "gate-2.example:6000"
                              << "gate-2.example" << 6000;
        QTest::newRow("ipv6 bracketed") << "[::1]:5012"
                                        << "::1" << 5012;
        // A bare IPv6 address is not split at its last colon; it stays whole as the host.
        QTest::newRow("ipv6 bare") << "fe80::1"
                                   << "fe80::1" << 5010;
        // Only ports 1 to 65535 are accepted, so 0 and 70000 are refused.
        QTest::newRow("port zero") << "10.0.0.5:0"
                                   << "" << 0;
        QTest::newRow("port too big") << "10.0.0.5:70000"
                                      << "" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("port only") << ":5010"
                                   << "" << 0;
    }
    void terminalAddress() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto parsed = ParseTerminalAddress(address);
        // The port column doubles as the validity flag: 0 means parsing must fail.
        QCOMPARE(parsed.has_value(), port != 0);
        if (parsed) {
            QCOMPARE(parsed->host, host);
            QCOMPARE(int(parsed->port), port);
        }
    }

    // The registry's spelling of an address: a numeric host names the same host to the
    // resolver as to a terminal's network block, which takes every octet as decimal.
    void canonicalTerminalAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("plain") << "10.0.0.9"
                               << "10.0.0.9";
        // Each octet is read as decimal and loses its leading zeros, so "010" stays ten.
        QTest::newRow("leading zero") << "010.0.0.9"
                                      << "10.0.0.9";
        QTest::newRow("zeros everywhere") << "010.000.000.008"
                                          << "10.0.0.8";
        QTest::newRow("all zeros") << "000.000.000.000"
                                   << "0.0.0.0";
        QTest::newRow("blanks around") << " 192.168.001.201 "
                                       << "192.168.1.201";
        QTest::newRow("port") << "010.0.0.9:5011"
                              << "10.0.0.9:5011";
        QTest::newRow("port with leading zero") << "10.0.0.9:05011"
                                                << "10.0.0.9:5011";
        QTest::newRow("octet too big") << "10.0.0.256"
                                       << "";
        QTest::newRow("octet far too big") << "192.168.1.300:5010"
                                           << "";
        // More than three digits are refused even when the value would fit in an octet.
        QTest::newRow("four digits") << "0010.0.0.9"
                                     << "";
        QTest::newRow("three parts") << "10.0.9"
                                     << "";
        // Single-number and five-part forms are refused, not converted to dotted form.
        QTest::newRow("one number") << "167772169"
                                    << "";
        QTest::newRow("five parts") << "10.0.0.9.1"
                                    << "";
        QTest::newRow("trailing dot") << "10.0.0.9."
                                      << "";
        QTest::newRow("hexadecimal") << "0x0a.0.0.9"
                                     << "";
        QTest::newRow("empty part") << "10..0.9"
                                    << "";
        QTest::newRow("port zero") << "10.0.0.9:0"
                                   << "";
        QTest::newRow("port too big") << "10.0.0.9:65536"
                                      << "";
        QTest::newRow("empty port") << "10.0.0.9:"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        // Names are kept as typed, including letter case and a port's leading zero.
        QTest::newRow("name") << "gate-010.example"
                              << "gate-010.example";
        QTest::newRow("name with port") << "Gate-2.Example:06000"
                                        << "Gate-2.Example:06000";
        QTest::newRow("name of hex letters") << "face.cafe"
                                             << "face.cafe";
        // A text that is not four numeric parts is treated as a name, even after three numbers.
        QTest::newRow("name after numbers") << "10.0.0.example"
                                            << "10.0.0.example";
        // IPv6 text is kept verbatim; zeros inside it are not stripped.
        QTest::newRow("ipv6 bracketed") << "[fe80::010]:5012"
                                        << "[fe80::010]:5012";
        QTest::newRow("ipv6 bare") << "fe80::1"
                                   << "fe80::1";
    }
    void canonicalTerminalAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const auto canonical = CanonicalTerminalAddress(typed);
        // value_or maps a refusal to an empty string, and the next line confirms refusal
        // separately.
        QCOMPARE(canonical.value_or(QString()), kept);
        QCOMPARE(canonical.has_value(), !kept.isEmpty());
    }

    void portDirectory_data() {
        QTest::addColumn<PortMap>("configured");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<PortMap>("expected");
        QTest::addColumn<QList<int>>("discovery");
        // Unnumbered system paths are sorted and numbered from 1: ttyS0, ttyUSB0, ttyUSB1.
        // Discovery lists the numbers highest first.
        QTest::newRow("system ports numbered in path order")
            << PortMap{} << QStringList{"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB0"}
            << PortMap{{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}}
            << QList<int>{3, 2, 1};
        // Configured numbers keep their devices; ttyS0 still takes number 1.
        QTest::newRow("configured number wins")
            << PortMap{{2, "/dev/pts/7"}, {9, "/dev/pts/8"}}
            << QStringList{"/dev/ttyS0", "/dev/ttyS1"}
            << PortMap{{1, "/dev/ttyS0"}, {2, "/dev/pts/7"}, {9, "/dev/pts/8"}}
            << QList<int>{9, 2, 1};
        // COMn names keep n as their number, so COM3 is 3 and COM12 is 12.
        QTest::newRow("windows names keep their numbers")
            << PortMap{} << QStringList{"COM3", "COM12"} << PortMap{{3, "COM3"}, {12, "COM12"}}
            << QList<int>{12, 3};
        QTest::newRow("nothing listed") << PortMap{} << QStringList{} << PortMap{} << QList<int>{};
    }
    void portDirectory() {
        QFETCH(PortMap, configured);
        QFETCH(QStringList, system);
        QFETCH(PortMap, expected);
        QFETCH(QList<int>, discovery);
        const PortDirectory directory(configured, system);
        QCOMPARE(directory.discoveryOrder(), discovery);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(directory.deviceFor(it.key()), it.value());
        // A number with no device gives an empty string.
        QVERIFY(directory.deviceFor(99).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkFormats)
#include "test_link_formats.moc"
