/*
 * Runs tavrel-cli exchange as a separate process against a simulator serving one terminal over TCP
 * and one over a pseudo-terminal, and checks the exit code, the start of standard output and
 * standard error. Every test function except one shares a single temporary program folder and the
 * settings file written in initTestCase. dailyLogIsWritten therefore reads the daily frame log
 * left by the exchange rows, which QtTest runs before it. oldDailyLogsAreDeleted makes a fresh
 * folder of its own, so the files it plants cannot touch the shared one.
 */
#include "../link/LinkFixture.h"
#include "Simulator.h"
#include "app/ProgramLock.h"
#include "link/FrameLog.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

// tavrel-cli exchange as a field engineer runs it: a real process against simulated
// terminals on TCP and on pseudo-terminals.
class TestCliExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Program folder passed as --home to every run; it lives for the whole test case, so files one
    // test leaves in it, such as the Log folder, are seen by later tests.
    QTemporaryDir m_home;
    // Addresses the simulator gives the two terminals; m_pty is the one mapped to COM ports, both
    // on the command line and in the settings file.
    QString m_tcp;
    QString m_pty;

    // Exit code -1 stays when the process did not end within the wait, a value no data row
    // expects.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Starts the CLI with --home on the shared folder ahead of the given arguments and waits up to
    // 20 seconds; output is decoded as Latin-1, one character per byte.
    Result run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
        // On a time-out the default Result, exit code -1, is returned and the row fails on its
        // exit code.
        if (!process.waitForFinished(20000))
            return {};
        return {process.exitCode(), QString::fromLatin1(process.readAllStandardOutput()),
                QString::fromLatin1(process.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        sim::TerminalConfig tcp;
        tcp.serial = 1;
        tcp.model = QStringLiteral("MK700");
        // The second terminal copies the first and differs only in serial and transport; 305419896
        // is 0x12345678, the four bytes that follow A5 in its expected replies.
        sim::TerminalConfig pty = tcp;
        pty.serial = 305419896;
        pty.transport = sim::Transport::Pty;
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{tcp, pty});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Endpoints are read by position, matching the order the two configs were passed in: index
        // 0 for TCP, 1 for the pseudo-terminal.
        m_tcp = m_sim->endpoints().at(0).address;
        m_pty = m_sim->endpoints().at(1).address;
        // The program folder's settings file maps COM5 to the simulated USB terminal.
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Written in CRLF lines; the QFile closes when it leaves scope at the end of this
        // function, so the file is complete before any CLI run reads it.
        settings.write("[SYSCONTROL]\r\nCOM_RespTimeout=1\r\n[SerialPorts]\r\nCOM5=" +
                       m_pty.toLatin1() + "\r\n");
    }

    void exchange_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reply"); // start of stdout
        // A single argument of the form --serial-port=3=DEVICE maps COM3 to the pseudo-terminal
        // for that run only, unlike COM5, which comes from the settings file.
        const QString map3 = QStringLiteral("--serial-port=3=") + m_pty;
        QTest::newRow("initialise over TCP")
            << QStringList{"exchange", "--tcp", m_tcp, "--serial", "1", "--command", "4F"} << 0
            << "A5 00 00 00 01 CF 00 00 00 ";
        // The command byte is given as 4F, 0x48 and 3c across rows, so both a 0x prefix and
        // lower-case hex must be accepted.
        QTest::newRow("model over a COM port")
            << QStringList{"exchange", "--com",     "3",         map3,
                           "--serial", "305419896", "--command", "0x48"}
            << 0 << "A5 12 34 56 78 C8 00 00 08 4D 4B 37 30 30 00 00 00 ";
        QTest::newRow("COM port mapped in the settings file")
            << QStringList{"exchange", "--com", "5", "--serial", "305419896", "--command", "4F"}
            << 0 << "A5 12 34 56 78 CF 00 00 00 ";
        QTest::newRow("counts from a USB terminal found by probing")
            << QStringList{"exchange", "--usb", map3, "--serial", "305419896", "--command", "3c"}
            << 0 << "A5 12 34 56 78 BC 00 00 12 ";
        QTest::newRow("status 1 is a failure, the reply is still shown")
            << QStringList{"exchange",  "--tcp", m_tcp,    "--serial",         "1",
                           "--command", "39",    "--data", "18 0D 05 0E 07 09"}
            << 1 << "A5 00 00 00 01 B9 01 00 00 ";
        // The port from test::closedPort has nobody listening, so the failure comes at run time:
        // exit 1 and nothing on standard output.
        QTest::newRow("nobody listening")
            << QStringList{"exchange",
                           "--tcp",
                           QStringLiteral("127.0.0.1:%1").arg(test::closedPort()),
                           "--serial",
                           "1",
                           "--command",
                           "4F"}
            << 1 << "";
        // 4294967296 is 2^32, one past the largest 32-bit serial, so it is refused as a usage
        // error, exit 2, before any connection.
        QTest::newRow("serial beyond 32 bits")
            << QStringList{"exchange", "--tcp", m_tcp, "--serial", "4294967296", "--command", "4F"}
            << 2 << "";
        QTest::newRow("two link modes")
            << QStringList{"exchange", "--tcp", m_tcp, "--usb", "--serial", "1", "--command", "4F"}
            << 2 << "";
        // The one-digit --data value 1 is refused as a usage error, exit 2.
        QTest::newRow("bad data") << QStringList{"exchange",  "--tcp", m_tcp,    "--serial", "1",
                                                 "--command", "39",    "--data", "1"}
                                  << 2 << "";
        QTest::newRow("no command") << QStringList{} << 2 << "";
    }
    void exchange() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, reply);
        const Result result = run(arguments);
        // Standard error is shown on a wrong exit code, since it holds the CLI's reason.
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        // An empty reply column means standard output must be empty, not merely unchecked;
        // otherwise only the start is compared and the bytes after it are not checked.
        if (reply.isEmpty())
            QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
        else
            QVERIFY2(result.out.startsWith(reply), qPrintable(result.out));
        if (exitCode != 0)
            QVERIFY(!result.err.isEmpty()); // always says why
    }

    // Another program holds the folder: nothing is sent to the terminal.
    void heldFolderIsRefused() {
        // The test process takes the folder's program lock itself, so the CLI finds the folder
        // held.
        app::ProgramLock lock(m_home.path());
        QVERIFY(lock.tryLock());
        // The simulator's initialisation count for serial 1 must be the same after the refused
        // run, showing no frame reached the terminal.
        const int before = m_sim->state(1)->initialisations;
        const Result result = run({"exchange", "--tcp", m_tcp, "--serial", "1", "--command", "4F"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("in use")), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        QCOMPARE(m_sim->state(1)->initialisations, before);
    }

    void dailyLogIsWritten() {
        // Today's log in the shared folder's Log directory, written by the exchange rows that ran
        // earlier; link::LogFileName gives the same name the CLI uses.
        QFile log(QDir(m_home.filePath(QStringLiteral("Log")))
                      .filePath(link::LogFileName(QDate::currentDate())));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // A sent frame appears on a line indented by two spaces and its reply on the next line
        // indented by one; this pair is the 4F exchange with serial 1 from the first row.
        QVERIFY(text.contains("  A5 00 00 00 01 4F 00 00 F5 C6\r\n A5 00 00 00 01 CF 00 00 00 "));
        // A frame to serial 0x12345678 with command 48, sent by the model row over COM3.
        QVERIFY(text.contains("  A5 12 34 56 78 48 00 00 "));
    }

    // The first line of a run deletes the daily frame logs older than the days the settings
    // keep (90 when they do not say), and nothing else of the Log folder.
    void oldDailyLogsAreDeleted_data() {
        // Empty in the default row, so no FrameLogDays line is written at all.
        QTest::addColumn<QByteArray>("setting");  // the [System] section's lines
        QTest::addColumn<QList<int>>("keptAges"); // days before today
        QTest::addColumn<QList<int>>("deletedAges");
        // Keeping 90 days, ages 1 and 89 stay while 90 and 400 go; with 3, age 3 is already gone;
        // 0 keeps every age, even 1000 days.
        QTest::newRow("default") << QByteArray() << QList<int>{1, 89} << QList<int>{90, 400};
        QTest::newRow("three days")
            << QByteArray("FrameLogDays=3\r\n") << QList<int>{1, 2} << QList<int>{3, 30};
        QTest::newRow("every day")
            << QByteArray("FrameLogDays=0\r\n") << QList<int>{1, 90, 1000} << QList<int>{};
    }
    void oldDailyLogsAreDeleted() {
        QFETCH(QByteArray, setting);
        QFETCH(QList<int>, keptAges);
        QFETCH(QList<int>, deletedAges);
        // A fresh folder, so the shared one's logs and settings are not touched and only the files
        // planted here are checked.
        QTemporaryDir home;
        QFile settings(home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[System]\r\n" + setting);
        // Closed before the CLI starts so its contents are on disk when the run reads them.
        settings.close();
        QDir logs(home.filePath(QStringLiteral("Log")));
        QVERIFY(logs.mkpath(QStringLiteral(".")));
        const QDate today = QDate::currentDate();
        const auto dayFile = [&](int age) { return link::LogFileName(today.addDays(-age)); };
        // Files that only look like logs, and one not named as a day's.
        QStringList others{QStringLiteral("notes.txt"), QStringLiteral("2020-13-45.txt"),
                           QStringLiteral("2020-01-01.txt.bak")};
        // All files are created empty; only their names matter to the deletion.
        QStringList names = others;
        for (const int age : keptAges + deletedAges)
            names << dayFile(age);
        for (const QString& name : names) {
            QFile file(logs.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Command 48 over TCP to serial 1; exit 0 is required before any file is checked.
        QProcess process;
        process.start(QStringLiteral(TAVREL_CLI_PATH), {"--home", home.path(), "exchange", "--tcp",
                                                        m_tcp, "--serial", "1", "--command", "48"});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);

        // Today's log, age 0, must exist: the run writes its own frames into it and it is kept in
        // every row.
        QVERIFY(logs.exists(dayFile(0)));
        for (const int age : keptAges)
            QVERIFY2(logs.exists(dayFile(age)), qPrintable(dayFile(age)));
        for (const int age : deletedAges)
            QVERIFY2(!logs.exists(dayFile(age)), qPrintable(dayFile(age)));
        // Names that do not parse as a day's log, or carry an extra extension, survive every
        // setting.
        for (const QString& name : others)
            QVERIFY2(logs.exists(name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cli_exchange.moc"
