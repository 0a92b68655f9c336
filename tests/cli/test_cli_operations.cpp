// The terminal commands of tavrel-cli as real processes against simulated terminals on TCP,
// on a COM port and on a USB port, registered with the CLI itself.
#include "../link/LinkFixture.h"
#include "Simulator.h"
#include "app/ProgramLock.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace tavrel;

// Runs terminal commands of tavrel-cli against three simulated terminals and one unreachable one,
// all registered into one shared folder by initTestCase; later tests depend on that registration
// and on the order QtTest runs them in.
class TestCliOperations : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;

    struct Result {
        int exitCode = -1;
        QStringList lines; // standard output, time stamps removed
        QString err;
    };

    // Runs the CLI; with `resultLines` every line of standard output must be a result line.
    Result run(const QStringList& arguments, bool resultLines = true) {
        QProcess process;
        // Standard input is the null device, so any confirmation the CLI asks for meets end of
        // input; the init row depends on this.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
        // A time-out returns the default Result with exit code -1.
        if (!process.waitForFinished(30000))
            return {};
        Result result{process.exitCode(), {}, QString::fromUtf8(process.readAllStandardError())};
        static const QRegularExpression stamp(
            QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]"));
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            // Output of setup commands is skipped, leaving lines empty.
            if (!resultLines)
                continue;
            // Exit code -2 is one no row expects, and the offending line is returned alone so the
            // failure shows it.
            if (!stamp.match(line).hasMatch())
                return {-2, {line}, result.err}; // every line is a result line
            // The stamp is 21 characters: one bracket, 10 for the date, one space, 8 for the time,
            // one bracket, so mid(21) keeps only the text after it.
            result.lines << line.mid(21);
        }
        return result;
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> configs{test::simTerminal(1001, sim::Transport::Tcp),
                                           test::simTerminal(2001, sim::Transport::Pty),
                                           test::simTerminal(2002, sim::Transport::Pty)};
        // Terminal 2002, registered as number 3 (Desk), reports 8 users and its own firmware text,
        // both seen in the info rows.
        configs[2].counts.users = 8;
        configs[2].firmware = QStringLiteral("V1.52 7F");
        // A short version text comes padded with zero bytes.
        configs[0].firmware = QString::fromLatin1("V1.6\0\0\0\0", 8);
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const auto endpoints = m_sim->endpoints();
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // COM3 and COM4 map to endpoints 1 and 2, the two pseudo-terminal configs; Desk, serial
        // 2002, is registered with --usb rather than a COM number.
        settings.write("[SYSCONTROL]\r\nDelayTime=50\r\nCOM_RespTimeout=1\r\n"
                       "[SerialPorts]\r\nCOM3=" +
                       endpoints[1].address.toLatin1() +
                       "\r\nCOM4=" + endpoints[2].address.toLatin1() + "\r\n");
        settings.close();
        const QList<QStringList> terminals{
            {"--number", "1", "--serial", "1001", "--name", "Front", "--tcp", endpoints[0].address},
            {"--number", "2", "--serial", "2001", "--name", "Bus", "--com", "3"},
            {"--number", "3", "--serial", "2002", "--name", "Desk", "--usb"},
            {"--number", "4", "--serial", "9", "--name", "Ghost", "--tcp",
             QStringLiteral("127.0.0.1:%1").arg(test::closedPort())}};
        // Each registration must exit 0; its output is not parsed as result lines.
        for (const QStringList& terminal : terminals)
            QCOMPARE(run(QStringList{"terminal", "add"} + terminal, false).exitCode, 0);
    }

    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // Ghost cannot be reached, so the command exits 1 though the other three succeed; every
        // terminal still gets its line, in terminal-number order.
        QTest::newRow("sync-time over every link")
            << QStringList{"sync-time", "--yes"} << 1
            << QStringList{"同步考勤机时间...", "1[Front]同步时间成功", "2[Bus]同步时间成功",
                           "3[Desk]同步时间成功", "4[Ghost]连接不到机器"};
        // Terminals asked for as 3 then 1 are reported as 1 then 3.
        QTest::newRow("sync-time on chosen terminals")
            << QStringList{"sync-time", "--terminal", "3", "--terminal", "1", "--yes"} << 0
            << QStringList{"同步考勤机时间...", "1[Front]同步时间成功", "3[Desk]同步时间成功"};
        // Without --yes the confirmation meets the closed input and is refused: exit 2 with no
        // result line.
        QTest::newRow("init needs a confirmation")
            << QStringList{"init", "--terminal", "1"} << 2 << QStringList{};
        QTest::newRow("init") << QStringList{"init", "--terminal", "2", "--yes"} << 0
                              << QStringList{"初始化考勤机...", "2[Bus]初始化成功"};
        QTest::newRow("open-door") << QStringList{"open-door", "--terminal", "1"} << 0
                                   << QStringList{"1[Front]软件开门成功"};
        QTest::newRow("clear-admins") << QStringList{"clear-admins", "--terminal", "3", "--yes"}
                                      << 0 << QStringList{"3[Desk]清除管理员成功"};
        QTest::newRow("info")
            << QStringList{"info", "--terminal", "3"} << 0
            << QStringList{"3[Desk]员工数：8 指纹数：0 密码数：0 卡数：0 新记录数：0 总记录数：0 "
                           "固件版本：V1.52 7F"};
        // 003 names terminal 3.
        QTest::newRow("terminal number written with leading zeros")
            << QStringList{"info", "--terminal", "003"} << 0
            << QStringList{"3[Desk]员工数：8 指纹数：0 密码数：0 卡数：0 新记录数：0 总记录数：0 "
                           "固件版本：V1.52 7F"};
        QTest::newRow("info of a short firmware text")
            << QStringList{"info", "--terminal", "1"} << 0
            << QStringList{"1[Front]员工数：0 指纹数：0 密码数：0 卡数：0 新记录数：0 总记录数：0 "
                           "固件版本：V1.6"};
        // Number 7 is not registered, so this is a usage error, exit 2.
        QTest::newRow("unknown terminal")
            << QStringList{"open-door", "--terminal", "7"} << 2 << QStringList{};
    }
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const Result result = run(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        // Lines are compared exactly and in order.
        QCOMPARE(result.lines, lines);
    }

    void secondProgramIsRefused() {
        app::ProgramLock lock(m_home.path());
        QVERIFY(lock.tryLock());
        const Result result = run({"open-door", "--terminal", "1"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("in use")), qPrintable(result.err));
        // The open-door row of commands opened the door of 1001 once; the refused run must not
        // raise the count, which relies on commands running before this test.
        QCOMPARE(m_sim->state(1001)->doorOpenings, 1); // from the row above only
    }
};

QTEST_GUILESS_MAIN(TestCliOperations)
#include "test_cli_operations.moc"
