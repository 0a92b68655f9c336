// The record commands of tavrel-cli as real processes against a simulated terminal, with the
// CLI's own SQLite database in its program folder.
#include "../link/LinkFixture.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"
#include "protocol/CommandCodes.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;

namespace {
// Serial number of the shared simulated terminal; the records, commands and status each test reads
// are looked up in the simulator by this value.
constexpr std::uint32_t kSerial = 1001;
}

class TestCliRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Program folder passed as --home to every CLI run that names no other folder, so the terminal
    // list and the SQLite database carry over from one run to the next.
    QTemporaryDir m_home;

    struct Result {
        int exitCode = -1;
        QStringList lines; // standard output, time stamps removed
        QString err;
    };

    // Runs the CLI as a separate process and waits up to 30 seconds. It always prepends --home
    // with the given folder, or with m_home when that is empty. It then splits standard output
    // into non-empty lines.
    Result run(const QStringList& arguments, const QString& home = {}) {
        QProcess process;
        // With standard input on the null device, any prompt the CLI reads sees end of file
        // instead of waiting, so a missing --yes fails at once rather than hanging the test.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      QStringList{QStringLiteral("--home"), home.isEmpty() ? m_home.path() : home} +
                          arguments);
        // On timeout the default Result comes back, with exitCode -1 and no lines, so every
        // comparison of the caller fails.
        if (!process.waitForFinished(30000))
            return {};
        Result result{process.exitCode(), {}, QString::fromUtf8(process.readAllStandardError())};
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            result.lines << (line.startsWith(u'[') ? line.mid(21) : line); // "..." has no stamp
        return result;
    }

private slots:
    void initTestCase() {
        // A single TCP terminal. Its firmware string selects the encoding the CLI has to handle in
        // the rows below.
        auto terminal = test::simTerminal(kSerial, sim::Transport::Tcp);
        terminal.firmware = QStringLiteral("V1.53 80");
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{terminal});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_sim->updateState(kSerial, [](sim::SimTerminalState& state) {
            // Loads 26 records, user ids 500 to 525, at 08:00 to 08:25 on 2024-03-05 UTC, so the
            // first download has a known total of 26.
            for (int i = 0; i < 26; ++i)
                sim::AddRecord(state, std::uint64_t(500 + i),
                               QDateTime(QDate(2024, 3, 5), QTime(8, i), Qt::UTC));
        });
        // Registers the simulator's first endpoint as terminal number 1, named Front. The expected
        // output lines in commands_data begin with this "1[Front]" prefix.
        QCOMPARE(run({"terminal", "add", "--number", "1", "--serial", QString::number(kSerial),
                      "--name", "Front", "--tcp", m_sim->endpoints().first().address})
                     .exitCode,
                 0);
    }

    // One sequence, as an administrator would run it: each step builds on the one before.
    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // Record count the simulator must hold after the row's command, to show whether the
        // command removed or restored records on the terminal.
        QTest::addColumn<int>("recordsOnTerminal");
        // Exit code 2 with no output and 26 records left shows the CLI refuses before it touches
        // the terminal.
        QTest::newRow("download needs --new or --all")
            << QStringList{"download", "--yes"} << 2 << QStringList{} << 26;
        // The download reads all 26 records. They stay on the terminal (26) and are only marked as
        // read.
        QTest::newRow("download new")
            << QStringList{"download", "--new", "--yes"} << 0
            << QStringList{"1[Front]读取考勤记录...",
                           "1[Front]读取考勤记录完成，记录总数：26 ，读取成功：26 "}
            << 26;
        // The second download finds nothing new, which shows the first one marked every record it
        // stored.
        QTest::newRow("download new again")
            << QStringList{"download", "--new", "--yes"} << 0
            << QStringList{"1[Front]读取考勤记录...", "1[Front]没有新记录"} << 26;
        QTest::newRow("clear-records needs a confirmation")
            << QStringList{"clear-records"} << 2 << QStringList{} << 26;
        // Only this row empties the terminal. The next row then has a clean terminal to write
        // records back to.
        QTest::newRow("clear-records")
            << QStringList{"clear-records", "--terminal", "1", "--yes"} << 0
            << QStringList{"清除考勤记录...", "1[Front]清除考勤记录成功"} << 0;
        // write-back puts the 26 records from the database back on the terminal. The next test
        // counts on them being new there.
        QTest::newRow("write-back") << QStringList{"write-back", "--yes"} << 0
                                    << QStringList{"恢复记录...", "恢复记录：1[Front]"} << 26;
        // test-read prints nothing, but it changes which records count as new;
        // testReadMarkedOneBlock checks that change afterwards.
        QTest::newRow("test-read") << QStringList{"test-read"} << 0 << QStringList{} << 26;
    }
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QFETCH(int, recordsOnTerminal);
        const Result result = run(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.lines, lines);
        // The count is read from the simulator's own state, not from CLI output, so it shows what
        // actually happened on the terminal.
        QCOMPARE(m_sim->state(kSerial)->records.size(), recordsOnTerminal);
    }

    // The written-back records are new on the terminal; the test read takes one block of
    // them, stores nothing twice and marks exactly that block.
    void testReadMarkedOneBlock() {
        // Copies the state so the command log read below stays valid for the whole check.
        const auto state = *m_sim->state(kSerial);
        // Of the 26 written back, one is still new, so the test read marked the other 25.
        QCOMPARE(sim::NewRecordCount(state), 1);
        QByteArray lastMark;
        // Each later mark command overwrites lastMark, so the data of the final one is compared.
        for (const auto& request : state.receivedCommands) {
            if (request.command == protocol::Command::ClearOrMarkRecords)
                lastMark = request.data;
        }
        QCOMPARE(lastMark.toHex(' '), QByteArray("02 00 00 19"));
    }

    // The CLI killed (SIGKILL) in the middle of a download of new records from a terminal
    // that takes 20 ms per block: the database stays whole, the terminal still holds every
    // record it has not seen stored, and the next download completes with each record once.
    void killedDownloadLosesNothing() {
        constexpr std::uint32_t kSlow = 3001;
        constexpr int kRecords = 400;
        auto config = test::simTerminal(kSlow, sim::Transport::Tcp);
        // Each record read takes 20 ms, which keeps the download of 400 records running long
        // enough to be killed partway through.
        config.faults.recordReadDelayMs = 20;
        sim::Simulator slowSim({config});
        QString error;
        QVERIFY2(slowSim.start(&error), qPrintable(error));
        slowSim.updateState(kSlow, [](sim::SimTerminalState& state) {
            // User ids 700 to 1099, one second apart from 08:00. Since every id is distinct,
            // count(distinct Userid) at the end shows whether any record was stored twice.
            for (int i = 0; i < kRecords; ++i)
                sim::AddRecord(state, std::uint64_t(700 + i),
                               QDateTime(QDate(2024, 3, 7), QTime(8, 0), Qt::UTC).addSecs(i));
        });
        // A separate program folder and database, so the shared m_home and its terminal 1 play no
        // part here.
        QTemporaryDir home;
        QCOMPARE(run({"terminal", "add", "--number", "5", "--serial", QString::number(kSlow),
                      "--name", "Slow", "--tcp", slowSim.endpoints().first().address},
                     home.path())
                     .exitCode,
                 0);
        // Counts the ReadRecords requests the terminal has received so far. The lambda is called
        // again after the kill, so the bound on stored rows uses the final count.
        const auto recordReads = [&] {
            int reads = 0;
            const auto state = slowSim.state(kSlow); // the log lives as long as this copy
            for (const auto& request : state->receivedCommands)
                reads += request.command == protocol::Command::ReadRecords ? 1 : 0;
            return reads;
        };
        QProcess download;
        download.setStandardInputFile(QProcess::nullDevice());
        download.start(QStringLiteral(TAVREL_CLI_PATH),
                       {"--home", home.path(), "download", "--new", "--yes"});
        // Waits up to 10 seconds for at least 8 read requests, so the kill lands partway through
        // the download instead of before it or after it.
        QTRY_VERIFY_WITH_TIMEOUT(recordReads() >= 8, 10000);
        // QProcess::kill sends SIGKILL on Unix, so the CLI gets no chance to clean up. The
        // CrashExit check confirms the process did not exit normally.
        download.kill();
        QVERIFY(download.waitForFinished(5000));
        QCOMPARE(download.exitStatus(), QProcess::CrashExit);

        // Exactly one .db file must exist in the program folder. That file is the database the CLI
        // wrote to.
        const QStringList files = QDir(home.path()).entryList({QStringLiteral("*.db")});
        QCOMPARE(files.size(), 1);
        const QString file = QDir(home.path()).filePath(files.first());
        {
            const auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + file, {});
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QSqlQuery query(opened.connection->database());
            // SQLite's integrity_check returns the single row "ok" when the file is undamaged.
            QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(query.exec(QStringLiteral("Select count(*) from Checkinout")) && query.next());
            // The stored rows can be at most 25 for each read request the terminal answered, so no
            // row appears that was never read.
            QVERIFY(query.value(0).toInt() <= recordReads() * 25);
        }
        // All 400 records are still new on the terminal: the kill came before any of them were
        // marked, so none can be lost.
        QCOMPARE(sim::NewRecordCount(*slowSim.state(kSlow)), kRecords);

        const Result again = run({"download", "--new", "--yes"}, home.path());
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(sim::NewRecordCount(*slowSim.state(kSlow)), 0);
        const auto opened = app::OpenDatabase(QStringLiteral("sqlite:") + file, {});
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QSqlQuery query(opened.connection->database());
        // Both counts equal 400 for terminal 5 only when every record is stored exactly once after
        // the kill and the second download.
        QVERIFY(query.exec(QStringLiteral("Select count(*), count(distinct Userid) from "
                                          "Checkinout where Sensorid='5'")) &&
                query.next());
        QCOMPARE(query.value(0).toInt(), kRecords);
        QCOMPARE(query.value(1).toInt(), kRecords);
    }

    // The same download over the serial paths: an RS485 terminal on a fixed COM port and a
    // USB terminal found by probing, both with the older time encoding, so that the first
    // download of each is a full one for the repair.
    void downloadOverSerialLines() {
        // Two pseudo-terminal endpoints. The settings file below maps them to COM3 and COM4.
        QList<sim::TerminalConfig> configs{test::simTerminal(2001, sim::Transport::Pty),
                                           test::simTerminal(2002, sim::Transport::Pty)};
        for (auto& config : configs)
            config.firmware = QStringLiteral("V1.52 7F");
        sim::Simulator serialSim(configs);
        QString error;
        QVERIFY2(serialSim.start(&error), qPrintable(error));
        for (const std::uint32_t serial : {2001U, 2002U}) {
            serialSim.updateState(serial, [serial](sim::SimTerminalState& state) {
                // User ids serial*10 + i%3, for example 20010 to 20012 for terminal 2001. The 30
                // records fall at 07:00 to 07:29 on 2024-03-06.
                for (int i = 0; i < 30; ++i)
                    sim::AddRecord(state, serial * 10 + std::uint64_t(i % 3),
                                   QDateTime(QDate(2024, 3, 6), QTime(7, i), Qt::UTC));
            });
        }
        QTemporaryDir home;
        QFile settings(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Written with CRLF line ends, an INI-style file. The SerialPorts section maps COM3 to the
        // first endpoint's address and COM4 to the second's.
        settings.write("[SYSCONTROL]\r\nDelayTime=20\r\n[SerialPorts]\r\nCOM3=" +
                       serialSim.endpoints()[0].address.toLatin1() +
                       "\r\nCOM4=" + serialSim.endpoints()[1].address.toLatin1() + "\r\n");
        settings.close();
        // "--com 3" reaches terminal 2001 through the COM3 mapping above.
        QCOMPARE(run({"terminal", "add", "--number", "7", "--serial", "2001", "--name", "Bus",
                      "--com", "3"},
                     home.path())
                     .exitCode,
                 0);
        // "--usb" gives no port, so terminal 2002 has to be found by probing. It is the only
        // endpoint left after COM3.
        QCOMPARE(
            run({"terminal", "add", "--number", "8", "--serial", "2002", "--name", "Desk", "--usb"},
                home.path())
                .exitCode,
            0);
        const Result result = run({"download", "--new", "--yes"}, home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // Each terminal reports 30 read and 30 stored, then a bare "..." line with no time stamp.
        // Terminals are handled in number order, 7 before 8.
        QCOMPARE(result.lines,
                 (QStringList{"7[Bus]读取考勤记录...",
                              "7[Bus]读取考勤记录完成，记录总数：30 ，读取成功：30 ", "...",
                              "8[Desk]读取考勤记录...",
                              "8[Desk]读取考勤记录完成，记录总数：30 ，读取成功：30 ", "..."}));
        // No record is left new on either terminal, so the full downloads also marked everything
        // they read.
        for (const std::uint32_t serial : {2001U, 2002U})
            QCOMPARE(sim::NewRecordCount(*serialSim.state(serial)), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliRecords)
#include "test_cli_records.moc"
