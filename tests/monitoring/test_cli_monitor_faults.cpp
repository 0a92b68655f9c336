// tavrel-cli riding out faults on both databases: a terminal that still takes the connection
// but stopped answering shows as failing in the terminal health and the audit, a PostgreSQL
// server that restarts under the monitor is met again, with nothing marked read on a
// terminal while the database was away, and a download whose block the database refuses
// fails without the terminal forgetting anything.
#include "../link/LinkFixture.h"
#include "../records/RefusingDatabase.h"
#include "MonitorRig.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "protocol/CommandCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QtTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

constexpr std::uint32_t kWorking = 4201;
constexpr std::uint32_t kSilenced = 4202;
constexpr int kLongWaitMs = 90000;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

sim::TerminalConfig busyTerminal(std::uint32_t serial, int intervalMs) {
    auto config = test::simTerminal(serial, sim::Transport::Tcp);
    config.firmware = QStringLiteral("V1.53 80");
    config.records.users = {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010};
    config.records.intervalMs = intervalMs;
    return config;
}

QJsonObject jsonOf(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

// Records the terminal holds as read.
qsizetype readRecords(const sim::Simulator& simulator, std::uint32_t serial) {
    const auto state = *simulator.state(serial);
    return state.records.size() - sim::NewRecordCount(state);
}

qsizetype requestsHeard(const sim::Simulator& simulator, std::uint32_t serial) {
    return simulator.state(serial)->receivedCommands.size();
}

// Marks and clears of records the terminal heard.
qsizetype marksHeard(const sim::Simulator& simulator, std::uint32_t serial) {
    const auto state = *simulator.state(serial);
    return std::count_if(state.receivedCommands.cbegin(), state.receivedCommands.cend(),
                         [](const auto& request) {
                             return request.command == protocol::Command::ClearOrMarkRecords;
                         });
}

} // namespace

class TestCliMonitorFaults : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    // The database refuses the record of person 3005 (not as a duplicate): the download says
    // its block failed and exits 1, the terminal hears no mark and no clear and keeps every
    // record new; once the database takes records again the next download stores them all.
    void refusedBlockFailsTheDownload_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("which");
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
            for (const char* which : {"--new", "--all"})
                QTest::addRow("%s %s", qPrintable(test::DialectName(dialect)), which)
                    << dialect << QString::fromLatin1(which);
    }
    void refusedBlockFailsTheDownload() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QString, which);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        auto terminal = busyTerminal(kWorking, 0);
        terminal.records.atStart = 30;
        sim::Simulator simulator({terminal});
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        QVERIFY(home.addTerminal(1, kWorking, simulator.endpoints()[0].address));
        const auto db = home.open();
        QVERIFY(db);
        QVERIFY(test::refuseRecordsOf(*db, QStringLiteral("3005")));

        const test::CliResult refused = home.cli({"download", which, "--yes"});
        QVERIFY2(refused.exitCode == 1, qPrintable(refused.out + refused.err));
        QVERIFY2(refused.lines().contains(QStringLiteral("1[T1]读取考勤记录失败")),
                 qPrintable(refused.out));
        QCOMPARE(marksHeard(simulator, kWorking), 0);
        QCOMPARE(sim::NewRecordCount(*simulator.state(kWorking)), 30);

        QVERIFY(test::acceptRecordsAgain(*db));
        const test::CliResult accepted = home.cli({"download", which, "--yes"});
        QVERIFY2(accepted.exitCode == 0, qPrintable(accepted.out + accepted.err));
        QCOMPARE(home.storedLogids().size(), 30);
        QCOMPARE(sim::NewRecordCount(*simulator.state(kWorking)), 0);
    }

    void silentTerminalFails_data() {
        TAVREL_DIALECT_COLUMN();
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql})
            QTest::addRow("%s", qPrintable(test::DialectName(dialect))) << dialect;
    }

    // Terminal 2 answers the first poll, then takes connections and answers nothing. Its last
    // contact stays where its last reply left it, its failure streak grows, `fleet --stale`
    // names it and the audit says it failed; terminal 1 goes on as before.
    void silentTerminalFails() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        test::MonitorHome home(m_databases, dialect);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        auto silenced = busyTerminal(kSilenced, 0);
        silenced.records.atStart = 3;
        sim::Simulator simulator({busyTerminal(kWorking, 500), silenced});
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        QVERIFY(home.addTerminal(1, kWorking, simulator.endpoints()[0].address));
        QVERIFY(home.addTerminal(2, kSilenced, simulator.endpoints()[1].address));

        test::Background monitor(QStringLiteral(TAVREL_CLI_PATH),
                                 home.monitorArguments({"monitor", "--interval", "1", "--json"}));
        QVERIFY2(monitor.waitFor(
                     [&] {
                         const QStringList lines = monitor.lines();
                         return std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                             return jsonOf(line).value(QStringLiteral("terminal")).toInt() == 2;
                         });
                     },
                     kLongWaitMs),
                 qPrintable(monitor.err()));
        sim::FaultPlan silent;
        silent.silent = true;
        QVERIFY(simulator.setFaults(kSilenced, silent));
        // As if both had last been heard from three hours ago, once the first poll has
        // written the health of both.
        const auto db = home.open();
        QVERIFY(db);
        const auto backdate = [&db] {
            QSqlQuery query(db->database());
            query.prepare(QStringLiteral("UPDATE FleetHealth SET LastContact = ?"));
            query.addBindValue(
                QDateTime::currentDateTime().addSecs(-3 * 3600).toString(kTimeFormat));
            return query.exec() && query.numRowsAffected() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(backdate(), kLongWaitMs);
        // Two more polls of the silent terminal; the stop may cut the second one short.
        const qsizetype heard = requestsHeard(simulator, kSilenced);
        QVERIFY(monitor.waitFor([&] { return requestsHeard(simulator, kSilenced) >= heard + 2; },
                                kLongWaitMs));
        QCOMPARE(monitor.terminate(), 0);

        const test::CliResult fleet = home.cli({"fleet", "--json"});
        QCOMPARE(fleet.exitCode, 0);
        QMap<int, QJsonObject> rows;
        for (const QString& line : fleet.lines())
            rows.insert(jsonOf(line).value(QStringLiteral("number")).toString().toInt(),
                        jsonOf(line));
        QVERIFY2(rows.value(2).value(QStringLiteral("failureStreak")).toInt() >= 2,
                 qPrintable(fleet.out));
        QCOMPARE(rows.value(1).value(QStringLiteral("failureStreak")).toInt(), 0);

        const test::CliResult stale = home.cli({"fleet", "--stale", "1"});
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains(QStringLiteral("2: not reached")), qPrintable(stale.err));
        QVERIFY2(!stale.err.contains(QStringLiteral("1: not reached")), qPrintable(stale.err));

        const test::CliResult audit = home.cli({"audit", "--json"});
        QCOMPARE(audit.exitCode, 0);
        // The last pass that ran to its end; one the stop cut short says "stopped".
        QString lastPass;
        for (const QString& line : audit.lines()) {
            const QString result = jsonOf(line).value(QStringLiteral("result")).toString();
            if (jsonOf(line).value(QStringLiteral("operation")).toString() ==
                    QLatin1String("Timer1Timer") &&
                !result.contains(QStringLiteral("stopped")))
                lastPass = result;
        }
        QVERIFY2(lastPass.startsWith(QStringLiteral("2[T2] failed")), qPrintable(audit.out));
    }

    // The server stops under a running monitor and starts again: the monitor says once that
    // the database is away and once that it is back, marks nothing read on the terminal
    // meanwhile, and then stores and prints the records made since, each exactly once.
    void databaseRestart() {
        TAVREL_REQUIRE_DIALECT(m_databases, SqlDialect::PostgreSql);
        test::MonitorHome home(m_databases, SqlDialect::PostgreSql);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        sim::Simulator simulator({busyTerminal(kWorking, 300)});
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        QVERIFY(home.addTerminal(1, kWorking, simulator.endpoints()[0].address));

        test::Background monitor(QStringLiteral(TAVREL_CLI_PATH),
                                 home.monitorArguments({"monitor", "--interval", "1", "--json"}));
        QVERIFY2(monitor.waitForLines(3, kLongWaitMs), qPrintable(monitor.err()));

        test::PostgresCluster& cluster = m_databases.cluster();
        QVERIFY2(cluster.stopServer(), qPrintable(cluster.failure()));
        QVERIFY2(monitor.waitForError(QStringLiteral("the database does not answer"), kLongWaitMs),
                 qPrintable(monitor.err()));
        const qsizetype readWhenLost = readRecords(simulator, kWorking);
        const qsizetype madeWhenLost = simulator.state(kWorking)->records.size();
        // Ten records made while the database is away, and polls tried meanwhile.
        QVERIFY(monitor.waitFor(
            [&] { return simulator.state(kWorking)->records.size() >= madeWhenLost + 10; },
            kLongWaitMs));
        QCOMPARE(readRecords(simulator, kWorking), readWhenLost);

        QVERIFY2(cluster.startServer(), qPrintable(cluster.failure()));
        const qsizetype madeWhenBack = simulator.state(kWorking)->records.size();
        QVERIFY2(monitor.waitForError(QStringLiteral("the database answers again"), kLongWaitMs),
                 qPrintable(monitor.err()));
        QVERIFY(monitor.waitFor([&] { return home.storedLogids().size() >= madeWhenBack + 3; },
                                kLongWaitMs));
        QCOMPARE(monitor.terminate(), 0);
        QCOMPARE(monitor.err().count(QStringLiteral("the database does not answer")), 1);
        QCOMPARE(monitor.err().count(QStringLiteral("the database answers again")), 1);

        QList<qint64> printed;
        for (const QString& line : monitor.lines())
            printed << jsonOf(line).value(QStringLiteral("Logid")).toInteger();
        std::sort(printed.begin(), printed.end());
        const QList<qint64> stored = home.storedLogids();
        QCOMPARE(printed, stored);
        QVERIFY(readRecords(simulator, kWorking) <= stored.size());
    }
};

QTEST_GUILESS_MAIN(TestCliMonitorFaults)
#include "test_cli_monitor_faults.moc"
