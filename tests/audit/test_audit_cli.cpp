// The audit trail as real tavrel-cli processes leave it, against a simulated terminal over TCP:
// who and when, the commands that must leave a row, a terminal that refuses every person sent,
// the chain checked by `audit --verify` (clean, written by two programs at once, and forged
// behind the program's back). The whole session runs once on an SQLite file and once on a
// PostgreSQL database, each shared by two program folders as two PCs share one database.
#include "../cli/CliProcess.h"
#include "../link/LinkFixture.h"
#include "PostgresCluster.h"
#include "Simulator.h"
#include "app/DatabaseConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

using namespace tavrel;

namespace {

// kGate is the serial number of the one simulated terminal: it is registered under this serial,
// sent as --serial in exchanges, and names the terminal whose faults are set.
constexpr std::uint32_t kGate = 601;
// Each tavrel-cli process gets two minutes; finished() gives up after that.
constexpr int kProcessTimeoutMs = 120000;
// Rows each of the two programs appends at once.
constexpr int kConcurrentRows = 60;

// The account of the real user id, as the trail must name it.
QString realUser() {
    // getpwuid on getuid() reads the account database rather than USER or LOGNAME, which is what
    // userAndTime relies on. A missing entry gives an empty name, which initTestCase rejects.
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// The caller owns the returned process; every caller here wraps it in a unique_ptr. Standard input
// is the null device, so a command that reads input sees end of input instead of waiting. --home
// comes first, so each run uses the folder it is given.
QProcess* startCli(const QString& home, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral(TAVREL_CLI_PATH),
                   QStringList{QStringLiteral("--home"), home} + arguments);
    return process;
}

// Blocks until the process exits. On a timeout it returns a default-constructed result and reads
// none of the output.
test::CliResult finished(QProcess& process) {
    if (!process.waitForFinished(kProcessTimeoutMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// "operation|terminals|result" of a row of `audit --json`.
QString rowText(const QJsonObject& row) {
    // An empty terminals field shows as a doubled bar: operation "fleet capacity 1 users 50", no
    // terminals and result "done" give "fleet capacity 1 users 50||done".
    return QStringList{row.value(QStringLiteral("operation")).toString(),
                       row.value(QStringLiteral("terminals")).toString(),
                       row.value(QStringLiteral("result")).toString()}
        .join(u'|');
}

} // namespace

class TestAuditCli : public QObject {
    Q_OBJECT

public:
    // main builds one instance per dialect, so each instance runs the whole session on its own
    // database, simulator and folders.
    explicit TestAuditCli(app::SqlDialect dialect) : m_dialect(dialect) {}

private:
    // Chooses which database initTestCase requests and which guard statements the tests try.
    app::SqlDialect m_dialect;
    test::TestDatabases m_databases;
    // Simulates the single TCP terminal; it is created and started in initTestCase.
    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QTemporaryDir m_otherHome; // a second PC's program folder on the same database
    // The connection string written into the settings file of both program folders.
    QString m_connection;

    // An empty home means m_home. The process is destroyed when this returns, and the default
    // environment is the test's own.
    test::CliResult
    cli(const QStringList& arguments, const QString& home = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        std::unique_ptr<QProcess> process(
            startCli(home.isEmpty() ? m_home.path() : home, arguments, environment));
        return finished(*process);
    }

    // audit --json prints one JSON object per line. If the command fails the list comes back
    // empty, so a count taken before a command then reads 0.
    QList<QJsonObject> auditRows() {
        const test::CliResult result = cli({"audit", "--json"});
        QList<QJsonObject> rows;
        if (result.exitCode != 0)
            return rows;
        for (const QString& line : result.lines())
            rows << QJsonDocument::fromJson(line.toUtf8()).object();
        return rows;
    }

    QJsonObject lastRow() {
        const QList<QJsonObject> rows = auditRows();
        return rows.isEmpty() ? QJsonObject() : rows.last();
    }

    // Skips the first before rows, so the result is correct only if new rows are appended after
    // every row already present.
    QStringList rowsAfter(qsizetype before) {
        QStringList texts;
        for (const QJsonObject& row : auditRows().mid(before))
            texts << rowText(row);
        return texts;
    }

    // The simulator has exactly one terminal, so its first endpoint is the gate.
    QString gateAddress() const { return m_sim->endpoints()[0].address; }

private slots:
    void initTestCase() {
        // The real account must be known and must differ from "mallory", the name userAndTime
        // plants in the environment; otherwise that test could not tell the two sources apart.
        QVERIFY(!realUser().isEmpty());
        QVERIFY(realUser() != QLatin1String("mallory"));
        auto gate = test::simTerminal(kGate, sim::Transport::Tcp);
        gate.firmware = QStringLiteral("V1.53 80");
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{gate});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        TAVREL_REQUIRE_DIALECT(m_databases, m_dialect);
        m_connection = m_databases.emptyConnectionString(m_dialect, &error);
        QVERIFY2(!m_connection.isEmpty(), qPrintable(error));
        // Both folders get the same DBConnection line, so two program folders share one database.
        // Lines end in CRLF.
        for (const QTemporaryDir* home : {&m_home, &m_otherHome}) {
            QFile settings(QDir(home->path()).filePath(QStringLiteral("RIRuzuz.dat")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[SYSCONTROL]\r\nDelayTime=10\r\nDBConnection=" + m_connection.toUtf8() +
                           "\r\n");
        }
        // Registers the gate as terminal number 1; later commands address it with --terminal 1.
        QCOMPARE(cli({"terminal", "add", "--number", "1", "--serial", QString::number(kGate),
                      "--name", "Gate", "--tcp", gateAddress()})
                     .exitCode,
                 0);
        // Persons 1, 2 and 3 are used later by pair, copy-power and upload.
        for (const char* id : {"1", "2", "3"})
            QCOMPARE(
                cli({"person", "add", "--id", id, "--name", "Ann", "--terminal", "1"}).exitCode, 0);
    }

    // The user is the account of the process's real user id, whatever the environment says;
    // the time carries its offset from UTC.
    void userAndTime() {
        // The usual user variables all name "mallory", so a trail that took its user from the
        // environment would show that name instead of the real account.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"USER", "LOGNAME", "USERNAME"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("mallory"));
        // One second earlier, so a stamp truncated to whole seconds still falls inside the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(cli({"fleet", "capacity", "--terminal", "1", "--users", "50"}, {}, environment)
                     .exitCode,
                 0);
        const QJsonObject row = lastRow();
        // fleet capacity changes the database, so it leaves a row; its terminals field is empty.
        QCOMPARE(rowText(row), QStringLiteral("fleet capacity 1 users 50||done"));
        QCOMPARE(row.value(QStringLiteral("user")).toString(), realUser());
        QCOMPARE(row.value(QStringLiteral("program")).toString(), QStringLiteral("cli"));
        const QString time = row.value(QStringLiteral("time")).toString();
        // The stamp must end in an explicit offset such as +01:00; a bare time or a trailing Z
        // does not match.
        static const QRegularExpression withOffset(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
        QVERIFY2(withOffset.match(time).hasMatch(), qPrintable(time));
        const QDateTime stamped = QDateTime::fromString(time, Qt::ISODate);
        // The offset must be the local one at the moment of the check.
        QCOMPARE(stamped.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
        QVERIFY(stamped >= before && stamped <= QDateTime::currentDateTime());
    }

    // Every command that changes the database or a terminal leaves its rows; one refused
    // before it changed anything, and a read, leave none.
    void commandsLeaveRows_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("rows");
        // Common arguments for a raw exchange with the gate; each row appends its own command and
        // data.
        const QStringList exchange{"exchange", "--tcp", gateAddress(), "--serial",
                                   QString::number(kGate)};
        // Data rows run in order against one shared database, so the change and delete rows below
        // act on the terminal this row adds.
        QTest::newRow("terminal add")
            << QStringList{"terminal", "add",    "--number", "5",     "--serial",
                           "777",      "--name", "Spare",    "--tcp", "127.0.0.1:9"}
            << 0 << QStringList{"terminal add 5|5[Spare]|done"};
        // Terminal number 0 is refused with exit status 2 before anything changes, so no row
        // appears.
        QTest::newRow("terminal add refused")
            << QStringList{"terminal", "add",    "--number", "0",    "--serial",
                           "778",      "--name", "X",        "--usb"}
            << 2 << QStringList{};
        QTest::newRow("terminal change")
            << QStringList{"terminal", "change", "--number", "5", "--name", "Backup"} << 0
            << QStringList{"terminal change 5|5[Backup]|done"};
        // The row names the terminal by the name the previous row gave it.
        QTest::newRow("terminal delete")
            << QStringList{"terminal", "delete", "--number", "5", "--yes"} << 0
            << QStringList{"terminal delete 5|5[Backup]|done"};
        // Two --id options give two rows, one per person, in the order given.
        QTest::newRow("person pair")
            << QStringList{"person", "pair", "--id", "2", "--id", "3", "--terminal", "1"} << 0
            << QStringList{"person pair 2 with 1||done", "person pair 3 with 1||done"};
        QTest::newRow("person copy-power")
            << QStringList{"person", "copy-power", "--from", "1", "--to", "3", "--yes"} << 0
            << QStringList{"person copy-power 1 to 3||done"};
        QTest::newRow("fleet capacity")
            << QStringList{"fleet", "capacity", "--terminal", "1", "--records", "500"} << 0
            << QStringList{"fleet capacity 1 records 500||done"};
        QTest::newRow("exchange clearing the records")
            << exchange + QStringList{"--command", "4E", "--data", "00000000"} << 0
            << QStringList{"exchange 4E 00 00 00 00|1[Gate]|done"};
        // The simulator rejects this data: exit status 1, and the row keeps the refusal as
        // "failed: status 1".
        QTest::newRow("exchange the terminal refuses")
            << exchange + QStringList{"--command", "4E", "--data", "05000000"} << 1
            << QStringList{"exchange 4E 05 00 00 00|1[Gate]|failed: status 1"};
        // Reading the counts changes nothing, so no row is expected even though the exchange
        // succeeds.
        QTest::newRow("exchange reading the counts")
            << exchange + QStringList{"--command", "3C"} << 0 << QStringList{};
    }
    void commandsLeaveRows() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, rows);
        // Only rows appended by this command are compared.
        const qsizetype before = auditRows().size();
        const test::CliResult result = cli(arguments);
        // On a mismatch the command's stderr is printed.
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(rowsAfter(before), rows);
    }

    // A terminal that stored nothing it was sent failed: exit status 1 and a failed row, though
    // its result line still says the command ended.
    void refusedBatchFails_data() {
        QTest::addColumn<QStringList>("arguments");
        // How many user-write batches the simulator rejects during the run; 0 means it stores
        // everything.
        QTest::addColumn<int>("refusedBatches");
        QTest::addColumn<QString>("endLine");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("row");
        const QStringList upload{"users", "upload",     "--person", "1",    "--person",
                                 "2",     "--terminal", "1",        "--yes"};
        const QStringList restore{"users", "restore", "--terminal", "1", "--yes"};
        // The last output line is the same whether or not the terminal stored anything; only the
        // exit status and the row tell the two apart.
        QTest::newRow("upload stored")
            << upload << 0 << "1[Gate]上传人员和指纹完成" << 0 << "S_UpFPClick|1[Gate]|done";
        QTest::newRow("upload refused") << upload << 1 << "1[Gate]上传人员和指纹完成" << 1
                                        << "S_UpFPClick|1[Gate]|1[Gate] failed";
        QTest::newRow("restore refused") << restore << 1 << "1[Gate]恢复人员完成" << 1
                                         << "S_RestoreClick|1[Gate]|1[Gate] failed";
    }
    void refusedBatchFails() {
        QFETCH(QStringList, arguments);
        QFETCH(int, refusedBatches);
        QFETCH(QString, endLine);
        QFETCH(int, exitCode);
        QFETCH(QString, row);
        sim::FaultPlan faults;
        faults.refusedUserWrites = refusedBatches;
        QVERIFY(m_sim->setFaults(kGate, faults));
        const test::CliResult result = cli(arguments);
        // Faults are cleared straight after the run, before any check, so a failed check does not
        // leave the gate refusing writes for later tests.
        QVERIFY(m_sim->setFaults(kGate, {}));
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QVERIFY2(result.lines().endsWith(endLine), qPrintable(result.out));
        QCOMPARE(rowText(lastRow()), row);
    }

    // The database refuses to replace a row or empty the table, whoever asks.
    void noReplacingOrEmptying() {
        // Snapshot taken before the attempts, for comparison afterwards.
        const QList<QJsonObject> rows = auditRows();
        QVERIFY(!rows.isEmpty());
        auto opened = app::OpenDatabase(m_connection, m_home.path());
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QSqlQuery query(opened.connection->database());
        // On SQLite each statement tries to overwrite an existing Logid (the smallest, then the
        // largest). On PostgreSQL they try to truncate the table, then to upsert over Logid 1.
        // Every one must fail.
        const QStringList statements =
            m_dialect == app::SqlDialect::Sqlite
                ? QStringList{"INSERT OR REPLACE INTO AuditTrail (Logid, EventTime, Program, "
                              "Operation) VALUES ((SELECT min(Logid) FROM AuditTrail), 'x', "
                              "'cli', 'nothing')",
                              "REPLACE INTO AuditTrail (Logid, EventTime, Program, Operation) "
                              "VALUES ((SELECT max(Logid) FROM AuditTrail), 'x', 'cli', "
                              "'nothing')"}
                : QStringList{"TRUNCATE AuditTrail",
                              "INSERT INTO AuditTrail (Logid, EventTime, Program, Operation) "
                              "VALUES (1, 'x', 'cli', 'nothing') ON CONFLICT (Logid) DO UPDATE "
                              "SET Operation = 'nothing'"};
        for (const QString& statement : statements)
            QVERIFY2(!query.exec(statement), qPrintable(statement));
        // Whole JSON objects are compared, so any changed field or any missing row fails the test.
        QCOMPARE(auditRows(), rows);
    }

    // Two programs appending at once, each from its own folder, still make one chain.
    void concurrentWritersKeepOneChain() {
        const qsizetype before = auditRows().size();
        // Builds one pair command with kConcurrentRows copies of the same --id, so each process
        // appends 60 rows in a single run.
        const auto pairMany = [](const char* id) {
            QStringList arguments{"person", "pair"};
            for (int i = 0; i < kConcurrentRows; ++i)
                arguments << "--id" << QString::fromLatin1(id);
            return arguments << "--terminal"
                             << "1";
        };
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both processes start before either is waited on, so they write at the same time, each
        // from its own folder onto the shared database.
        std::unique_ptr<QProcess> first(startCli(m_home.path(), pairMany("2"), environment));
        std::unique_ptr<QProcess> second(startCli(m_otherHome.path(), pairMany("3"), environment));
        const test::CliResult firstResult = finished(*first);
        const test::CliResult secondResult = finished(*second);
        QVERIFY2(firstResult.exitCode == 0, qPrintable(firstResult.err));
        QVERIFY2(secondResult.exitCode == 0, qPrintable(secondResult.err));
        const QStringList rows = rowsAfter(before);
        // 2 × 60 = 120 new rows, half for each person.
        QCOMPARE(rows.size(), 2 * kConcurrentRows);
        QCOMPARE(rows.count(QStringLiteral("person pair 2 with 1||done")), kConcurrentRows);
        QCOMPARE(rows.count(QStringLiteral("person pair 3 with 1||done")), kConcurrentRows);

        // The reported count must equal the whole trail, including rows from earlier tests, so
        // every row must still chain onto the one before it.
        const test::CliResult verify = cli({"audit", "--verify"});
        QVERIFY2(verify.exitCode == 0, qPrintable(verify.err));
        QCOMPARE(verify.lines(),
                 QStringList{QStringLiteral("%1 rows verified").arg(auditRows().size())});
    }

    // --verify cannot be combined with selection or output options: the run is a usage error with
    // exit status 2, and stderr must mention --verify.
    void verifyTakesNoSelection() {
        const test::CliResult result = cli({"audit", "--verify", "--json"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(QStringLiteral("--verify")), qPrintable(result.err));
    }

    // Last: an attacker with the database drops the guards and edits a row; the check names
    // that row.
    void forgedRowIsNamed() {
        // At least four rows are needed so that the third row edited below exists and has two rows
        // before it.
        const QList<QJsonObject> rows = auditRows();
        QVERIFY(rows.size() > 3);
        // The trail must verify before the edit, so the failure below can only come from the edit.
        QCOMPARE(cli({"audit", "--verify"}).exitCode, 0);
        auto opened = app::OpenDatabase(m_connection, m_home.path());
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QSqlQuery query(opened.connection->database());
        // Only the update guard is dropped: that is all the edit below needs.
        const QStringList dropGuards =
            m_dialect == app::SqlDialect::Sqlite
                ? QStringList{"DROP TRIGGER AuditTrail_NoUpdate"}
                : QStringList{"DROP RULE AuditTrail_NoUpdate ON AuditTrail"};
        for (const QString& statement : dropGuards)
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        // Logids are read straight from the table in order and must match the trail row for row.
        QVERIFY(query.exec(QStringLiteral("SELECT Logid FROM AuditTrail ORDER BY Logid")));
        QList<qint64> logids;
        while (query.next())
            logids << query.value(0).toLongLong();
        QCOMPARE(logids.size(), rows.size());
        // Edits the third row by its Logid, logids[2], so verification should stop there with
        // exactly 2 rows verified before it.
        QVERIFY(query.exec(QStringLiteral("UPDATE AuditTrail SET Result = 'nothing happened' "
                                          "WHERE Logid = %1")
                               .arg(logids[2])));
        // Exactly one row changed, so the guard really is gone and the edit took effect.
        QCOMPARE(query.numRowsAffected(), 1);

        const test::CliResult verify = cli({"audit", "--verify"});
        // A broken chain exits with status 1, and the report goes only to stderr, which must name
        // the edited row.
        QCOMPARE(verify.exitCode, 1);
        QVERIFY2(verify.err.startsWith(QStringLiteral("audit row %1 (").arg(logids[2])),
                 qPrintable(verify.err));
        QVERIFY2(verify.err.contains(QStringLiteral("; 2 rows before it verified")),
                 qPrintable(verify.err));
        QCOMPARE(verify.out, QString());
    }
};

// The class runs once per dialect. Each run gets a new instance with its own temporary folders and
// simulator, and every run receives the same arguments.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
        TestAuditCli test(dialect);
        // Failure counts from both runs are added up, so the exit status is nonzero if either
        // dialect failed.
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "test_audit_cli.moc"
