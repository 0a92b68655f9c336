// tavrel-cli monitor --json feeding another program: output that cannot be written ends the
// command before the terminal hears of records nobody saw, and a reader that starts again
// from the last Logid it saw gets every stored record exactly once. On both databases.
#include "../link/LinkFixture.h"
#include "MonitorRig.h"
#include "SimRecords.h"
#include "Simulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

constexpr std::uint32_t kSerial = 4101;
constexpr int kBacklog = 60;
constexpr int kLongWaitMs = 60000;
const QString kOutputLost = QStringLiteral("standard output cannot be written");

// The `Logid` of a JSON line; 0 when it has none.
qint64 logidOf(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8())
        .object()
        .value(QStringLiteral("Logid"))
        .toInteger();
}

QList<qint64> logidsOf(const QStringList& lines) {
    QList<qint64> logids;
    for (const QString& line : lines)
        logids << logidOf(line);
    return logids;
}

// A terminal with `backlog` new records, making one more every `intervalMs` (0: none).
std::unique_ptr<sim::Simulator> startTerminal(int backlog, int intervalMs) {
    auto config = test::simTerminal(kSerial, sim::Transport::Tcp);
    config.firmware = QStringLiteral("V1.53 80");
    config.records.users = {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010};
    config.records.intervalMs = intervalMs;
    auto simulator = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
    if (!simulator->start())
        return nullptr;
    simulator->updateState(kSerial, [backlog](sim::SimTerminalState& state) {
        for (int i = 0; i < backlog; ++i)
            sim::AddRecord(state, std::uint64_t(6000 + i),
                           QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC).addSecs(i));
    });
    return simulator;
}

} // namespace

class TestCliMonitorOutput : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void outputGone_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<bool>("toFullDisk");
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s, full disk", qPrintable(name)) << dialect << true;
            QTest::addRow("%s, reader gone", qPrintable(name)) << dialect << false;
        }
    }

    // Standard output on a full disk, or a pipe whose reader has gone: not one line can be
    // written, so the command ends with 1 and says why, the records it stored wait in the
    // database, and the terminal still holds every one of them as new.
    void outputGone() {
        QFETCH(SqlDialect, dialect);
        QFETCH(bool, toFullDisk);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        const auto simulator = startTerminal(kBacklog, 0);
        QVERIFY(simulator);
        QVERIFY(home.addTerminal(1, kSerial, simulator->endpoints()[0].address));

        test::OutputPipe pipe;
        QVERIFY(pipe.valid());
        pipe.closeReader();
        test::Background monitor(
            QStringLiteral(TAVREL_CLI_PATH),
            home.monitorArguments({"monitor", "--terminal", "1", "--interval", "1", "--json"}),
            [&](QProcess& process) {
                if (toFullDisk)
                    process.setStandardOutputFile(QStringLiteral("/dev/full"));
                else
                    pipe.attach(process);
            });
        pipe.closeWriter();
        QCOMPARE(monitor.waitForExit(kLongWaitMs), 1);
        QVERIFY2(monitor.err().contains(kOutputLost), qPrintable(monitor.err()));
        QVERIFY(!home.storedLogids().isEmpty()); // it got as far as storing
        QCOMPARE(sim::NewRecordCount(*simulator->state(kSerial)), kBacklog);
    }

    void plainLinesKeepTheirFields_data() {
        TAVREL_DIALECT_COLUMN();
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
            QTest::newRow(qPrintable(test::DialectName(dialect))) << dialect;
    }

    // A name a terminal sent with a tab and a line break comes out escaped: every line of the
    // plain output has its six fields, and the name reads back from its field.
    void plainLinesKeepTheirFields() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        QCOMPARE(home.cli({"person", "add", "--id", "6000"}).exitCode, 0);
        {
            const auto db = home.open();
            QVERIFY(db);
            QSqlQuery query(db->database());
            query.prepare(QStringLiteral("UPDATE Userinfo SET Name = :name WHERE Userid = '6000'"));
            query.bindValue(QStringLiteral(":name"), QStringLiteral("Li\tWei\\\nX"));
            QVERIFY2(query.exec() && query.numRowsAffected() == 1,
                     qPrintable(query.lastError().text()));
        }
        const auto simulator = startTerminal(3, 0);
        QVERIFY(simulator);
        QVERIFY(home.addTerminal(1, kSerial, simulator->endpoints()[0].address));
        test::Background monitor(
            QStringLiteral(TAVREL_CLI_PATH),
            home.monitorArguments({"monitor", "--terminal", "1", "--interval", "1"}));
        QVERIFY2(monitor.waitForLines(3, kLongWaitMs), qPrintable(monitor.err()));
        QCOMPARE(monitor.terminate(), 0);
        const QStringList lines = monitor.lines();
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QVERIFY2(line.split(u'\t').size() == 6, qPrintable(line));
        QCOMPARE(lines.front().section(u'\t', 0, 1), QStringLiteral("6000\tLi\\tWei\\\\\\nX"));
    }

    void restartFromLastLogid_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<bool>("killMonitor");
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            const QString name = test::DialectName(dialect);
            QTest::addRow("%s, reader goes away", qPrintable(name)) << dialect << false;
            QTest::addRow("%s, monitor killed", qPrintable(name)) << dialect << true;
        }
    }

    // A consumer reads some lines, then it goes away (or the monitor is killed under it).
    // A new monitor started with --after-id and the last Logid the consumer saw prints the
    // rest: between the two every stored record was seen once, and none twice.
    void restartFromLastLogid() {
        QFETCH(SqlDialect, dialect);
        QFETCH(bool, killMonitor);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        const auto simulator = startTerminal(kBacklog, 200);
        QVERIFY(simulator);
        QVERIFY(home.addTerminal(1, kSerial, simulator->endpoints()[0].address));
        const QStringList live{"monitor", "--terminal", "1", "--interval", "1", "--json"};

        test::OutputPipe pipe;
        QVERIFY(pipe.valid());
        test::Background first(QStringLiteral(TAVREL_CLI_PATH), home.monitorArguments(live),
                               [&](QProcess& process) { pipe.attach(process); });
        pipe.closeWriter();
        QVERIFY2(pipe.waitForLines(kBacklog + 5, kLongWaitMs), qPrintable(first.err()));
        if (killMonitor) {
            first.kill();
        } else {
            pipe.closeReader();
            QCOMPARE(first.waitForExit(kLongWaitMs), 1);
            QVERIFY2(first.err().contains(kOutputLost), qPrintable(first.err()));
        }
        const QList<qint64> seen = logidsOf(pipe.lines());
        QVERIFY(!seen.contains(0));
        const qint64 last = *std::max_element(seen.begin(), seen.end());
        const qint64 storedBefore = home.storedLogids().last();

        test::Background second(
            QStringLiteral(TAVREL_CLI_PATH),
            home.monitorArguments(live + QStringList{"--after-id", QString::number(last)}));
        // Well past what the first one stored: the second went on live.
        QVERIFY2(second.waitFor(
                     [&] {
                         const QStringList lines = second.lines();
                         return !lines.isEmpty() && logidOf(lines.last()) > storedBefore + 3;
                     },
                     kLongWaitMs),
                 qPrintable(second.err()));
        QCOMPARE(second.terminate(), 0);

        const QList<qint64> all = seen + logidsOf(second.lines());
        QCOMPARE(QSet<qint64>(all.begin(), all.end()).size(), all.size()); // none twice
        QList<qint64> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, home.storedLogids()); // none missed
        // And the terminal was told to forget no record the database does not hold.
        const auto state = *simulator->state(kSerial);
        QVERIFY(state.records.size() - sim::NewRecordCount(state) <= sorted.size());
    }
};

QTEST_GUILESS_MAIN(TestCliMonitorOutput)
#include "test_cli_monitor_output.moc"
