// `tavrel-cli fleet` and `audit` as real processes against a simulated terminal over TCP and
// one that nobody answers for.
#include "../cli/CliProcess.h"
#include "../link/LinkFixture.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;

// Qt Test runs these private slots in declaration order and they share one program folder, its
// database and the simulator, so each slot builds on what earlier ones left behind. For example,
// terminal 4 is gone after unreachableFirst, and auditShowsTheCommands expects the commands run
// before it.
class TestCliFleet : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Home folder for every CLI process and for execInDatabase, so the registry, health rows and
    // audit trail written by one slot are still there for the next.
    QTemporaryDir m_home;

    test::CliResult cli(const QStringList& arguments) {
        // Every call starts a separate process in the same home folder, so nothing is carried
        // between calls except what the process writes to disk.
        return test::RunCliIn(m_home.path(), arguments);
    }

    // The first field of every line of `fleet`.
    QStringList order() {
        QStringList numbers;
        // section(u'\t', 0, 0) takes the text before the first tab, or the whole line when it has
        // no tab.
        for (const QString& line : cli({"fleet"}).lines())
            numbers << line.section(u'\t', 0, 0);
        return numbers;
    }

    // Runs an UPDATE on the folder's database; true when it changed one row.
    bool execInDatabase(const QString& statement) {
        // Resolves the folder and its database settings the same way the CLI does, so the
        // statement reaches the database that the processes read.
        const QString folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        // An unopened database gives false, so the caller's QVERIFY fails instead of crashing.
        if (!opened.ok())
            return false;
        QSqlQuery query(opened.connection->database());
        // Requiring exactly one changed row catches a WHERE that matched nothing, such as terminal
        // 1 having no FleetHealth row yet; exec alone would still succeed then.
        return query.exec(statement) && query.numRowsAffected() == 1;
    }

    // Ages terminal 1's last contact to a chosen local time in the "yyyy-MM-dd HH:mm:ss" text form
    // used in the UPDATE, so the stale judgement can be tested by hours.
    bool setLastContact(const QDateTime& time) {
        return execInDatabase(
            QStringLiteral("UPDATE FleetHealth SET LastContact = '%1' WHERE ClientNumber = '1'")
                .arg(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }

private slots:
    void initTestCase() {
        // One TCP terminal with serial 3001; it becomes terminal 1 at the simulator's endpoint.
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(3001, sim::Transport::Tcp)});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QCOMPARE(cli({"terminal", "add", "--number", "1", "--serial", "3001", "--name", "Front",
                      "--tcp", m_sim->endpoints()[0].address})
                     .exitCode,
                 0);
        // Terminal 4 points at a port that nobody listens on, so every attempt to reach it fails.
        QCOMPARE(cli({"terminal", "add", "--number", "4", "--serial", "9", "--name", "Ghost",
                      "--tcp", QStringLiteral("127.0.0.1:%1").arg(test::closedPort())})
                     .exitCode,
                 0);
    }

    // Before any operation nothing was reached; after one, the ghost leads the list.
    void unreachableFirst() {
        // No terminal has been contacted yet, so even a one-hour limit reports them stale and
        // exits 1.
        QCOMPARE(cli({"fleet", "--stale", "1"}).exitCode, 1);
        // The sync reaches terminal 1 but not 4, so it exits 1 and leaves terminal 4 with a
        // failure streak of 1.
        QCOMPARE(cli({"sync-time", "--yes"}).exitCode, 1);
        QCOMPARE(order(), (QStringList{"4", "1"}));
        const test::CliResult json = cli({"fleet", "--json"});
        QCOMPARE(json.exitCode, 0);
        // The first line belongs to the ghost, because of the order just checked.
        const QJsonObject ghost = QJsonDocument::fromJson(json.lines().value(0).toUtf8()).object();
        QCOMPARE(ghost.value(QStringLiteral("failureStreak")).toInt(), 1);
        QVERIFY(ghost.value(QStringLiteral("lastContact")).isNull());
        // One shape for every line: what no terminal has told yet is null, not left out.
        const QStringList keys{
            "failureStreak", "lastContact",      "lastDownload",   "lastDownloadCount",
            "lastFailure",   "memoryUse",        "name",           "newRecords",
            "number",        "recordAlarm",      "recordCapacity", "records",
            "state",         "templateCapacity", "templates",      "userCapacity",
            "users"};
        for (const QString& line : json.lines()) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            // QJsonObject::keys() comes back sorted, so comparing it with the alphabetical list
            // checks the exact set of keys.
            QCOMPARE(object.keys(), keys);
            // Setting the clock reads no counts, so these stay null even for the terminal that
            // answered.
            for (const char* unknown : {"users", "templates", "records", "newRecords", "memoryUse"})
                QVERIFY2(object.value(QLatin1String(unknown)).isNull(), unknown);
        }
        // The ghost was never reached: stale for any number of hours.
        const test::CliResult stale = cli({"fleet", "--stale", "1000"});
        // A terminal that was never reached counts as stale however large the limit is.
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains(QStringLiteral("4: not reached")), qPrintable(stale.err));
        // With terminal 4 gone, later slots can read terminal 1 as the only line of `fleet`, and
        // the audit expects this delete.
        QCOMPARE(cli({"terminal", "delete", "--number", "4", "--yes"}).exitCode, 0);
    }

    // Each row gives how many hours ago terminal 1 was contacted, the --stale limit in hours
    // (empty means none), and the expected exit. For example, 3 hours ago with --stale 4 is fresh
    // and exits 0, and with --stale 2 it exits 1.
    void staleExitStatus_data() {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<QString>("stale");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("reached within the hours") << 3 << "4" << 0;
        QTest::newRow("not reached for longer") << 3 << "2" << 1;
        QTest::newRow("no --stale, no judgement") << 500 << "" << 0;
    }
    void staleExitStatus() {
        QFETCH(int, hoursAgo);
        QFETCH(QString, stale);
        QFETCH(int, exitCode);
        // Only the time of contact changes between rows; the rest of terminal 1's health stays as
        // the sync left it.
        QVERIFY(setLastContact(QDateTime::currentDateTime().addSecs(-3600 * hoursAgo)));
        const QStringList arguments =
            stale.isEmpty() ? QStringList{"fleet"} : QStringList{"fleet", "--stale", stale};
        const test::CliResult result = cli(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        // Staleness changes only the exit status: the single remaining terminal is still listed.
        QCOMPARE(result.lines().size(), 1);
    }

    void capacity() {
        // Naming a terminal without any capacity to set is refused with exit 2.
        QCOMPARE(cli({"fleet", "capacity", "--terminal", "1"}).exitCode, 2);
        // Terminal 5 is not registered, so this is refused with exit 2 as well.
        QCOMPARE(cli({"fleet", "capacity", "--terminal", "5", "--users", "9"}).exitCode, 2);
        QCOMPARE(cli({"fleet", "capacity", "--terminal", "1", "--records", "10"}).exitCode, 0);
        QCOMPARE(cli({"fleet", "capacity", "--terminal", "1", "--users", "20"}).exitCode, 0);
        const QJsonObject row =
            QJsonDocument::fromJson(cli({"fleet", "--json"}).lines().value(0).toUtf8()).object();
        // Both capacities are kept after separate calls, so setting users did not clear records.
        QCOMPARE(row.value(QStringLiteral("recordCapacity")).toInt(), 10);
        QCOMPARE(row.value(QStringLiteral("userCapacity")).toInt(), 20);
        QVERIFY(row.value(QStringLiteral("templateCapacity")).isNull());
    }

    // Records past the terminal's own alarm threshold are said as such; memory use stays the
    // share of the capacities, which the alarm is not.
    void recordAlarmIsNoCapacity() {
        // Overwrites the whole health row, clearing the capacities set earlier. This leaves 1200
        // records against a terminal alarm of 1000 and no capacity for memory use to be measured
        // against.
        QVERIFY(execInDatabase(
            QStringLiteral(
                "UPDATE FleetHealth SET LastContact = '%1', FailureStreak = 0, UserCount = 5, "
                "TemplateCount = 7, RecordCount = 1200, NewRecordCount = 3, RecordAlarm = 1000, "
                "UserCapacity = NULL, TemplateCapacity = NULL, RecordCapacity = NULL "
                "WHERE ClientNumber = '1'")
                .arg(
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
        // Tab-separated columns: the state text is in column 2, the record count in column 8 and
        // memory use in column 9.
        const QStringList fields = cli({"fleet"}).lines().value(0).split(u'\t');
        QCOMPARE(fields.value(2), QStringLiteral("records past the alarm threshold"));
        QCOMPARE(fields.value(8), QStringLiteral("1200"));
        // With every capacity NULL, memory use is 0% even though the records are past the alarm.
        QCOMPARE(fields.value(9), QStringLiteral("0%"));
        const QJsonObject row =
            QJsonDocument::fromJson(cli({"fleet", "--json"}).lines().value(0).toUtf8()).object();
        QCOMPARE(row.value(QStringLiteral("state")).toString(),
                 QStringLiteral("records past the alarm threshold"));
        QCOMPARE(row.value(QStringLiteral("records")).toInt(), 1200);
        QCOMPARE(row.value(QStringLiteral("recordAlarm")).toInt(), 1000);
        QCOMPARE(row.value(QStringLiteral("memoryUse")).toDouble(), 0.0);
    }

    void auditShowsTheCommands() {
        const test::CliResult result =
            cli({"audit", "--from", QDate::currentDate().toString(Qt::ISODate)});
        QCOMPARE(result.exitCode, 0);
        QStringList rows;
        for (const QString& line : result.lines()) {
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.value(1), QStringLiteral("cli"));
            QVERIFY(!fields.value(2).isEmpty());
            // Columns from 3 onward, joined with '|', give the command, its terminals and the
            // outcome, one string per row.
            rows << fields.mid(3).join(u'|');
        }
        // The registry's changes and the capacities leave rows too; the refused commands none.
        QCOMPARE(rows, (QStringList{"terminal add 1|1[Front]|done", "terminal add 4|4[Ghost]|done",
                                    "S_SyncTimeClick|1[Front], 4[Ghost]|4[Ghost] unreachable",
                                    "terminal delete 4|4[Ghost]|done",
                                    "fleet capacity 1 records 10||done",
                                    "fleet capacity 1 users 20||done"}));
        // No row is older than the --to date, so nothing is printed.
        QCOMPARE(cli({"audit", "--to", "2000-01-01"}).out, QString());
        // A date that is not in ISO form is a usage error, exit 2.
        QCOMPARE(cli({"audit", "--from", "yesterday"}).exitCode, 2);
    }

    // A transfer that changes the terminal's persons leaves the fleet with the counts the
    // terminal holds afterwards, not the ones of its last download.
    void countsFollowUserTransfers() {
        const auto users = [this] {
            const QJsonObject row =
                QJsonDocument::fromJson(cli({"fleet", "--json"}).lines().value(0).toUtf8())
                    .object();
            // toInt(-1) turns a missing or null value into -1, so a fleet that has not yet read
            // users fails the check that follows.
            return row.value(QStringLiteral("users")).toInt(-1);
        };
        QCOMPARE(cli({"person", "add", "--id", "81", "--name", "Lin", "--terminal", "1"}).exitCode,
                 0);
        QCOMPARE(cli({"person", "add", "--id", "82", "--name", "Mei", "--terminal", "1"}).exitCode,
                 0);
        // Reading the terminal's info fills in its counts, so `before` is the number of users the
        // simulator actually holds.
        QCOMPARE(cli({"info", "--terminal", "1"}).exitCode, 0);
        const int before = users();
        QVERIFY(before >= 0);
        const test::CliResult upload = cli(
            {"users", "upload", "--person", "81", "--person", "82", "--terminal", "1", "--yes"});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.err));
        // After uploading two persons, the fleet shows the terminal's new count without another
        // info call.
        QCOMPARE(users(), before + 2);
        const test::CliResult removal =
            cli({"users", "delete", "--person", "81", "--terminal", "1", "--yes"});
        QVERIFY2(removal.exitCode == 0, qPrintable(removal.err));
        QCOMPARE(users(), before + 1);
    }
};

// Builds main without a GUI application.
QTEST_GUILESS_MAIN(TestCliFleet)
#include "test_cli_fleet.moc"
