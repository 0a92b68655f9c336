// tavrel-cli schedule riding out a PostgreSQL restart: a scheduled time that comes while the
// server is down downloads nothing and marks nothing read on the terminal, the command says
// once that the database is away and once that it is back, and the next time downloads.
#include "../link/LinkFixture.h"
#include "MonitorRig.h"
#include "SimRecords.h"
#include "Simulator.h"

#include <QSqlError>
#include <QtTest>

using namespace tavrel;
using app::SqlDialect;

namespace {

constexpr std::uint32_t kSerial = 4301;
// Long enough to see a scheduled minute come and the one after it.
constexpr int kMinuteWaitMs = 150000;

qsizetype readRecords(const sim::Simulator& simulator) {
    const auto state = *simulator.state(kSerial);
    return state.records.size() - sim::NewRecordCount(state);
}

} // namespace

class TestCliScheduleFaults : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void databaseRestart() {
        TAVREL_REQUIRE_DIALECT(m_databases, SqlDialect::PostgreSql);
        test::MonitorHome home(m_databases, SqlDialect::PostgreSql);
        QVERIFY2(home.valid(), qPrintable(home.error()));
        auto config = test::simTerminal(kSerial, sim::Transport::Tcp);
        config.firmware = QStringLiteral("V1.53 80");
        config.records.users = {3001, 3002, 3003, 3004, 3005};
        config.records.intervalMs = 500;
        sim::Simulator simulator({config});
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        QVERIFY(home.addTerminal(1, kSerial, simulator.endpoints()[0].address));

        // The first time is the next whole minute with room for the set-up, the second the
        // minute after it.
        const QDateTime first = test::FirstFreeMinute();
        const QDateTime second = first.addSecs(60);
        const QString times = first.toString(QStringLiteral("HH:mm")) + u';' +
                              second.toString(QStringLiteral("HH:mm"));
        {
            const auto db = home.open();
            QVERIFY(db);
            QSqlQuery query(db->database());
            query.prepare(QStringLiteral(
                "INSERT INTO BasePara (IsAutoDownRec, DownRecTime, Company) VALUES (?, ?, 'HQ')"));
            query.addBindValue(true);
            query.addBindValue(times);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }

        test::Background schedule(QStringLiteral(TAVREL_CLI_PATH),
                                  home.monitorArguments({"schedule"}));
        QVERIFY2(schedule.waitForError(first.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                       kMinuteWaitMs),
                 qPrintable(schedule.err()));
        test::PostgresCluster& cluster = m_databases.cluster();
        QVERIFY2(cluster.stopServer(), qPrintable(cluster.failure()));
        QVERIFY2(
            schedule.waitForError(QStringLiteral("the database does not answer"), kMinuteWaitMs),
            qPrintable(schedule.err()));
        // The first time comes and goes while the server is down.
        QVERIFY(schedule.waitFor([&] { return QDateTime::currentDateTime() >= first.addSecs(5); },
                                 kMinuteWaitMs));
        QCOMPARE(readRecords(simulator), 0);

        QVERIFY2(cluster.startServer(), qPrintable(cluster.failure()));
        QVERIFY2(schedule.waitForError(QStringLiteral("the database answers again"), kMinuteWaitMs),
                 qPrintable(schedule.err()));
        QVERIFY(schedule.waitFor([&] { return !home.storedLogids().isEmpty(); }, kMinuteWaitMs));
        QVERIFY(schedule.waitFor([&] { return readRecords(simulator) > 0; }, kMinuteWaitMs));
        QCOMPARE(schedule.terminate(), 0);
        QCOMPARE(schedule.err().count(QStringLiteral("the database does not answer")), 1);
        QCOMPARE(schedule.err().count(QStringLiteral("the database answers again")), 1);
        QVERIFY(readRecords(simulator) <= home.storedLogids().size());
    }
};

QTEST_GUILESS_MAIN(TestCliScheduleFaults)
#include "test_cli_schedule_faults.moc"
