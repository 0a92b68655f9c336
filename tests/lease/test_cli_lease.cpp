// Two program folders sharing one database, each with its own tavrel-cli, and one simulated
// terminal that serves both connections at once: the terminal lease keeps the programs from
// talking to it at the same time. Both download at once, or both monitor at once, while the
// terminal makes a record every 100 ms, and one of them may be killed at a random moment;
// afterwards every record the terminal made is stored exactly once, and no record was marked
// read on the terminal without being stored.
#include "../app/PostgresCluster.h"
#include "../cli/CliProcess.h"
#include "../link/LinkFixture.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "lease/LeaseOwner.h"
#include "lease/TerminalLease.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

using namespace tavrel;
using app::SqlDialect;

namespace {

constexpr std::uint32_t kSerial = 3001;
constexpr int kBacklog = 20000;
constexpr int kClockInEveryMs = 100;
constexpr int kClockInUsers = 20;
// A holder killed on SQLite keeps its row until it runs out; everything else is quicker.
constexpr int kSettleMs = 120000;

// "Userid yyyy-MM-dd HH:mm:ss"
QString Pair(std::uint64_t userid, const QDateTime& time) {
    return QString::number(userid) + u' ' + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One tavrel-cli that runs until it ends or is ended, its output read as it comes so that a
// long monitor never blocks on a full pipe.
class Program {
public:
    Program(const QString& home, const QStringList& arguments) {
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TAVREL_CLI_PATH),
                        QStringList{QStringLiteral("--home"), home} + arguments);
        // Read now: a program refused at once may have ended before anyone asks.
        if (m_process.waitForStarted(30000))
            m_pid = m_process.processId();
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    qint64 pid() const { return m_pid; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void read() {
        m_process.waitForReadyRead(20);
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
        read();
    }
    // SIGTERM lets a monitor finish its pass; the exit code, -1 when it did not end.
    int terminate() {
        m_process.terminate();
        QDeadlineTimer deadline(60000);
        while (running() && !deadline.hasExpired())
            read();
        read();
        return exitCode();
    }
    int exitCode() const {
        return m_process.state() == QProcess::NotRunning &&
                       m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }
    QString output() const { return m_out + m_err; }

private:
    QProcess m_process;
    qint64 m_pid = 0;
    QString m_out;
    QString m_err;
};

// Reads the output of every program until `done` holds; false when the time ran out.
bool PumpUntil(const std::vector<Program*>& programs, const std::function<bool()>& done,
               int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        for (Program* program : programs)
            program->read();
    }
    return true;
}

// People clocking in at the terminal: a backlog first, then one record every 100 ms from a
// thread of its own until stopped. Every record made is remembered, in the terminal's order.
class ClockIns {
public:
    ClockIns(sim::Simulator& simulator, int backlog, bool continuous) : m_sim(simulator) {
        m_sim.updateState(kSerial, [this, backlog](sim::SimTerminalState& state) {
            const QDateTime start(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
            for (int i = 0; i < backlog; ++i)
                add(state, std::uint64_t(1000 + i % 50), start.addSecs(i));
        });
        if (continuous)
            m_thread = std::thread([this] {
                const QDateTime start(QDate(2025, 1, 6), QTime(7, 0), Qt::UTC);
                for (int i = 0; !m_stop.load(); ++i) {
                    m_sim.updateState(kSerial, [&](sim::SimTerminalState& state) {
                        add(state, std::uint64_t(5000 + i % kClockInUsers), start.addSecs(i));
                    });
                    std::this_thread::sleep_for(std::chrono::milliseconds(kClockInEveryMs));
                }
            });
    }
    ~ClockIns() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QStringList made() const {
        const std::lock_guard lock(m_mutex);
        return m_made;
    }

private:
    void add(sim::SimTerminalState& state, std::uint64_t userid, const QDateTime& time) {
        if (sim::AddRecord(state, userid, time)) {
            const std::lock_guard lock(m_mutex);
            m_made << Pair(userid, time);
        }
    }

    sim::Simulator& m_sim;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_made;
    std::thread m_thread;
};

} // namespace

class TestCliLease : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;
    QTemporaryDir m_shared;
    std::unique_ptr<sim::Simulator> m_sim;
    QString m_connection;
    std::unique_ptr<QTemporaryDir> m_homeA;
    std::unique_ptr<QTemporaryDir> m_homeB;

    static bool writeConnection(const QString& home, const QString& connection) {
        QFile settings(QDir(home).filePath(QStringLiteral("RIRuzuz.dat")));
        return settings.open(QIODevice::WriteOnly) &&
               settings.write("[SYSCONTROL]\r\nDBConnection=" + connection.toUtf8() + "\r\n") > 0;
    }

    // Two program folders on one new database of the dialect, one terminal registered in it.
    void setUpWorld(SqlDialect dialect) {
        QString error;
        m_connection =
            dialect == SqlDialect::PostgreSql
                ? m_databases.emptyConnectionString(dialect, &error)
                : QStringLiteral("sqlite:") +
                      m_shared.filePath(QStringLiteral("shared%1.db")
                                            .arg(QRandomGenerator::global()->generate()));
        QVERIFY2(!m_connection.isEmpty(), qPrintable(error));
        m_homeA = std::make_unique<QTemporaryDir>();
        m_homeB = std::make_unique<QTemporaryDir>();
        QVERIFY(writeConnection(m_homeA->path(), m_connection));
        QVERIFY(writeConnection(m_homeB->path(), m_connection));

        auto config = test::simTerminal(kSerial, sim::Transport::Tcp);
        config.firmware = QStringLiteral("V1.53 80");
        // As the terminals of the field do: a second program is served alongside the first.
        config.everyConnection = true;
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const auto added =
            test::RunCliIn(m_homeA->path(), {"terminal", "add", "--number", "1", "--serial",
                                             QString::number(kSerial), "--name", "Gate", "--tcp",
                                             m_sim->endpoints().first().address});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // The second folder starts on the database the first one has made.
        const auto listed = test::RunCliIn(m_homeB->path(), {"terminal", "list"});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
    }

    // Every stored record as "Userid time", in storage order; duplicates kept.
    QStringList stored() const {
        QStringList pairs;
        auto opened = app::OpenDatabase(m_connection, m_shared.path());
        if (!opened.ok())
            return {QStringLiteral("the database cannot be opened: ") + opened.error};
        QSqlQuery query(opened.connection->database());
        query.exec(QStringLiteral("Select Userid, CheckTime from Checkinout order by Logid"));
        while (query.next()) {
            const QVariant time = query.value(1);
            const QString text =
                time.metaType().id() == QMetaType::QDateTime
                    ? time.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    : time.toString().replace(u'T', u' ').left(19);
            pairs << query.value(0).toString() + u' ' + text;
        }
        return pairs;
    }

    // The records the terminal counts as collected, taken before the database is read: a
    // record is marked only after it is durably stored, so each must be in the database.
    QStringList markedButNotStored(const ClockIns& clockIns) const {
        const auto state = m_sim->state(kSerial);
        const QStringList made = clockIns.made();
        const QStringList pairs = stored();
        const QSet<QString> storedNow(pairs.begin(), pairs.end());
        QStringList lost;
        for (qsizetype i = 0; i < state->records.size() && i < made.size(); ++i) {
            if (!state->records[i].isNew && !storedNow.contains(made[i]))
                lost << made[i];
        }
        return lost;
    }

    // A line about the lease names the other program of the two, and no other.
    static void checkInUseLines(const Program& program, const Program& other) {
        static const QRegularExpression inUse(
            QStringLiteral("terminal in use by ([^,\\n]+), program (\\d+)"));
        auto matches = inUse.globalMatch(program.output());
        while (matches.hasNext()) {
            const auto match = matches.next();
            QCOMPARE(match.captured(1), lease::ThisProgram().host);
            QCOMPARE(match.captured(2).toLongLong(), other.pid());
        }
    }

private slots:
    void cleanup() {
        m_sim.reset();
        m_homeA.reset();
        m_homeB.reset();
    }

    void refusedWhileAnotherProgramHolds_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("SQLite") << SqlDialect::Sqlite;
        QTest::newRow("PostgreSQL") << SqlDialect::PostgreSql;
    }

    // While this test holds the terminal as another program would, a download fails with the
    // holder's line and the terminal hears nothing; a monitor skips it, with the line, until
    // the holder lets go, and then collects its records.
    void refusedWhileAnotherProgramHolds() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        setUpWorld(dialect);
        if (QTest::currentTestFailed())
            return;
        ClockIns clockIns(*m_sim, 60, false);
        const auto held = lease::OpenTerminalLease(m_connection, m_shared.path());
        QVERIFY(held);
        QVERIFY(held->take(kSerial).taken());
        const QString line = QStringLiteral("terminal in use by %1, program %2")
                                 .arg(lease::ThisProgram().host)
                                 .arg(QCoreApplication::applicationPid());
        const qsizetype heardBefore = m_sim->state(kSerial)->receivedCommands.size();

        const auto download = test::RunCliIn(m_homeA->path(), {"download", "--new", "--yes"});
        QCOMPARE(download.exitCode, 1);
        QCOMPARE(download.out.count(line), 1);
        QVERIFY2(download.lines().contains(QStringLiteral("1[Gate]") + line),
                 qPrintable(download.out));
        const auto exchange = test::RunCliIn(
            m_homeA->path(), {"exchange", "--tcp", m_sim->endpoints().first().address, "--serial",
                              QString::number(kSerial), "--command", "3C"});
        QCOMPARE(exchange.exitCode, 1);
        QCOMPARE(exchange.err.count(line), 1);
        QCOMPARE(m_sim->state(kSerial)->receivedCommands.size(), heardBefore);

        Program monitor(m_homeB->path(), {"monitor", "--interval", "1"});
        QVERIFY2(PumpUntil(
                     {&monitor}, [&] { return monitor.output().count(line) >= 2; }, 60000),
                 qPrintable(monitor.output()));
        QVERIFY(stored().isEmpty());
        QCOMPARE(m_sim->state(kSerial)->receivedCommands.size(), heardBefore);
        held->release();
        const qsizetype made = clockIns.made().size();
        // A stop ends a poll before its mark, so the end waits for the mark too.
        QVERIFY2(PumpUntil(
                     {&monitor},
                     [&] {
                         return stored().size() >= made &&
                                sim::NewRecordCount(*m_sim->state(kSerial)) == 0;
                     },
                     60000),
                 qPrintable(monitor.output()));
        QCOMPARE(monitor.terminate(), 0);
        QStringList expected = clockIns.made();
        QStringList actual = stored();
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        QCOMPARE(sim::NewRecordCount(*m_sim->state(kSerial)), 0);
    }

    void twoProgramsOneTerminal_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("killOne");
        const QStringList download{"download", "--new", "--yes"};
        const QStringList monitor{"monitor", "--interval", "1"};
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const QByteArray name = test::DialectName(dialect).toLatin1();
            QTest::newRow(name + " download") << dialect << download << false;
            QTest::newRow(name + " download, one killed") << dialect << download << true;
            QTest::newRow(name + " monitor, one killed") << dialect << monitor << true;
        }
    }

    void twoProgramsOneTerminal() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QStringList, arguments);
        QFETCH(bool, killOne);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        setUpWorld(dialect);
        if (QTest::currentTestFailed())
            return;
        ClockIns clockIns(*m_sim, kBacklog, true);

        Program a(m_homeA->path(), arguments);
        Program b(m_homeB->path(), arguments);
        const std::vector<Program*> both{&a, &b};
        const bool monitoring = arguments.first() == QLatin1String("monitor");
        // One of the two may die at a moment of its own: in its turn, between turns, or while
        // the other has the terminal.
        const bool killA = QRandomGenerator::global()->bounded(2) == 0;
        Program& killed = killA ? a : b;
        Program& survivor = killA ? b : a;
        if (killOne) {
            const int killAfterMs = QRandomGenerator::global()->bounded(300, 6000);
            QDeadlineTimer killAt(killAfterMs);
            PumpUntil(
                both, [&] { return killAt.hasExpired(); }, killAfterMs + 1000);
            killed.kill();
            qInfo() << "killed" << (killA ? "A" : "B") << "after" << killAfterMs << "ms";
        }
        if (monitoring) {
            // The survivor goes on polling while the terminal still makes records.
            QDeadlineTimer more(3000);
            PumpUntil(
                {&survivor}, [&] { return more.hasExpired(); }, 5000);
        } else {
            QVERIFY2(PumpUntil(
                         both, [&] { return !a.running() && !b.running(); }, kSettleMs),
                     qPrintable(a.output() + b.output()));
        }
        QStringList lost = markedButNotStored(clockIns);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 records marked read and not stored, "
                                                           "first %2")
                                                .arg(lost.size())
                                                .arg(lost.value(0))));
        clockIns.stop();

        // Whatever is still new on the terminal is collected by the survivor (once the killed
        // program's hold has ended).
        const qsizetype made = clockIns.made().size();
        const auto allCollected = [&] {
            return sim::NewRecordCount(*m_sim->state(kSerial)) == 0 && stored().size() >= made;
        };
        if (monitoring) {
            QVERIFY2(PumpUntil({&survivor}, allCollected, kSettleMs),
                     qPrintable(survivor.output().right(2000)));
            QCOMPARE(survivor.terminate(), 0);
        } else {
            QVERIFY2(PumpUntil(
                         {},
                         [&] {
                             test::RunCliIn(&survivor == &a ? m_homeA->path() : m_homeB->path(),
                                            arguments, 60000);
                             return allCollected();
                         },
                         kSettleMs),
                     qPrintable(survivor.output()));
        }
        checkInUseLines(survivor, killed);
        checkInUseLines(killed, survivor);

        const QStringList storedPairs = stored();
        const QSet<QString> unique(storedPairs.begin(), storedPairs.end());
        QCOMPARE(unique.size(), storedPairs.size());
        QStringList expected = clockIns.made();
        QStringList actual = storedPairs;
        expected.sort();
        actual.sort();
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
    }
};

QTEST_GUILESS_MAIN(TestCliLease)
#include "test_cli_lease.moc"
