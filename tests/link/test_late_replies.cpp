// A block whose real reply arrives only after the program gave up waiting for it, met by
// tavrel-cli as a user runs it, over TCP and over a COM port: every record ends up stored, or
// the download says it failed and the terminal keeps what was not stored.
#include "LinkFixture.h"
#include "SimRecords.h"
#include "app/DatabaseLocation.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;

namespace {

constexpr std::uint32_t kTcpSerial = 1001;
constexpr std::uint32_t kComSerial = 2001;
constexpr int kRecords = 100;

int storedRecords(const QString& home) {
    const QString name = QStringLiteral("late-replies-%1").arg(quintptr(&home));
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(home).filePath(QString::fromLatin1(app::kDefaultDatabaseFile)));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM Checkinout")) &&
            query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

} // namespace

class TestLateReplies : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;

    static int runCli(const QString& home, const QStringList& arguments, QString* output) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      QStringList{QStringLiteral("--home"), home} + arguments);
        if (!process.waitForFinished(60000))
            return -1;
        *output = QString::fromUtf8(process.readAll());
        return process.exitCode();
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(kTcpSerial, sim::Transport::Tcp),
                                       test::simTerminal(kComSerial, sim::Transport::Pty)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void lateBlockReplyLosesNoRecord_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<QString>("linkOption");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("replyDelayMs");
        // Three read time-outs of 1 s end a TCP exchange, 1 s of silence a serial one. On the
        // COM port the answer to the repeated request follows the late reply a little later,
        // as two frames on a serial line do, and the bus pause lets it arrive before the next
        // request.
        QTest::newRow("tcp") << kTcpSerial << QStringLiteral("--tcp") << 3500 << 0;
        QTest::newRow("com port") << kComSerial << QStringLiteral("--com") << 1500 << 30;
        // A terminal that takes its time over every answer sends the repeat's answer only
        // after the next request has gone out; the late reply must not stand in for it.
        QTest::newRow("tcp, 20 ms per answer")
            << kTcpSerial << QStringLiteral("--tcp") << 3500 << 20;
        QTest::newRow("com port, 300 ms per answer")
            << kComSerial << QStringLiteral("--com") << 1500 << 300;
    }
    void lateBlockReplyLosesNoRecord() {
        QFETCH(std::uint32_t, serial);
        QFETCH(QString, linkOption);
        QFETCH(int, lateMs);
        QFETCH(int, replyDelayMs);
        const auto endpoint = m_sim->endpoints().at(serial == kTcpSerial ? 0 : 1);
        QTemporaryDir home;
        QVERIFY(test::WriteQuickLinkSettings(home.path(), endpoint.address, 200));
        QString output;
        QCOMPARE(runCli(home.path(),
                        {"terminal", "add", "--number", "1", "--serial", QString::number(serial),
                         "--name", "Gate", linkOption,
                         serial == kTcpSerial ? endpoint.address : QStringLiteral("3")},
                        &output),
                 0);

        m_sim->updateState(serial, [](sim::SimTerminalState& state) {
            sim::ClearRecords(state);
            for (int i = 0; i < kRecords; ++i)
                sim::AddRecord(state, std::uint64_t(100 + i),
                               QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC).addSecs(60 * i));
        });
        // The second block gets an interim reply at once and its records after the time-out.
        sim::FaultPlan faults;
        faults.recordReadsBeforeFault = 1;
        faults.lateRecordReads = 1;
        faults.lateReplyMs = lateMs;
        faults.delayMs = replyDelayMs;
        m_sim->setFaults(serial, faults);

        const int exitCode = runCli(home.path(), {"download", "--new", "--yes"}, &output);
        m_sim->setFaults(serial, {});
        const int stored = storedRecords(home.path());
        const auto newOnTerminal = sim::NewRecordCount(*m_sim->state(serial));
        const QString seen = QStringLiteral("exit %1, %2 stored, %3 still new\n%4")
                                 .arg(exitCode)
                                 .arg(stored)
                                 .arg(newOnTerminal)
                                 .arg(output);
        // The late reply answers the repeated request; nothing is lost and nothing is shifted.
        QVERIFY2(exitCode == 0 && stored == kRecords && newOnTerminal == 0, qPrintable(seen));
    }
};

QTEST_GUILESS_MAIN(TestLateReplies)
#include "test_late_replies.moc"
