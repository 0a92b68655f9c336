// A department deleted on one PC while another PC imports persons into it: two real tavrel-cli
// processes in two program folders that share one database, on SQLite and on PostgreSQL.
// Whichever comes first, no person is left in a department that is gone, and each command
// reports what it did.
#include "../cli/CliProcess.h"
#include "PostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using tavrel::app::SqlDialect;

namespace {

// Enough persons that the import is still storing them when the delete comes.
constexpr int kPersons = 1500;
constexpr int kRounds = 3;
constexpr int kProcessMs = 120000;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program folder whose settings name the shared database.
bool MakeFolder(const QTemporaryDir& home, const QString& connection) {
    return home.isValid() &&
           WriteFile(QDir(home.path()).filePath(QStringLiteral("RIRuzuz.dat")),
                     "[SYSCONTROL]\r\nDBConnection=" + connection.toUtf8() + "\r\n");
}

QProcess* StartCli(QObject* parent, const QString& home, const QStringList& arguments) {
    auto* process = new QProcess(parent);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral(TAVREL_CLI_PATH), QStringList{"--home", home} + arguments);
    return process;
}

tavrel::test::CliResult Finished(QProcess* process) {
    if (!process->waitForFinished(kProcessMs) || process->exitStatus() != QProcess::NormalExit)
        return {};
    return {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
            QString::fromUtf8(process->readAllStandardError())};
}

qint64 Count(const tavrel::app::DatabaseConnection& db, const QString& sql) {
    QSqlQuery query(db.database());
    return query.exec(sql) && query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

class TestCliDepartmentRace : public QObject {
    Q_OBJECT

    tavrel::test::TestDatabases m_databases;

private slots:
    void deleteWhileImporting_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("round");
        for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
            for (int round = 0; round < kRounds; ++round)
                QTest::addRow("%s, round %d", qPrintable(tavrel::test::DialectName(dialect)), round)
                    << dialect << round;
        }
    }
    void deleteWhileImporting() {
        QFETCH(SqlDialect, dialect);
        QFETCH(int, round);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        QString error;
        const QString connection = m_databases.emptyConnectionString(dialect, &error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        QTemporaryDir importing;
        QTemporaryDir deleting;
        QVERIFY(MakeFolder(importing, connection) && MakeFolder(deleting, connection));

        const auto top = tavrel::test::RunCliIn(deleting.path(), {"dept", "list"});
        QVERIFY2(top.exitCode == 0, qPrintable(top.err));
        const QString topId = top.lines().value(0).section(u'\t', 0, 0);
        const auto added = tavrel::test::RunCliIn(
            deleting.path(), {"dept", "add", "--name", "Doomed", "--parent", topId});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        const QString doomed = added.lines().value(0).section(u'\t', 0, 0);

        // The department by its path in the file, or for the whole file by --dept.
        const bool byPath = round != 1;
        QByteArray csv = byPath ? "number,name,department path\r\n" : "number,name\r\n";
        for (int i = 1; i <= kPersons; ++i)
            csv += QByteArray::number(1000 + i) + ",Person " + QByteArray::number(i) +
                   (byPath ? ",Doomed\r\n" : "\r\n");
        const QString file = QDir(importing.path()).filePath(QStringLiteral("staff.csv"));
        QVERIFY(WriteFile(file, csv));
        QStringList importArguments{"person", "import", file};
        if (!byPath)
            importArguments << "--dept" << doomed;

        QProcess* import = StartCli(this, importing.path(), importArguments);
        QVERIFY(import->waitForStarted());
        // Each round lets the import come a little further before the delete starts; the
        // checks below hold whatever the order turns out to be.
        QThread::msleep(ulong(round) * 300);
        QProcess* remove =
            StartCli(this, deleting.path(), {"dept", "delete", "--id", doomed, "--yes"});
        const tavrel::test::CliResult imported = Finished(import);
        const tavrel::test::CliResult deleted = Finished(remove);
        qInfo() << "import exit status" << imported.exitCode << "delete exit status"
                << deleted.exitCode;
        QVERIFY2(imported.exitCode == 0 || imported.exitCode == 1, qPrintable(imported.err));
        QVERIFY2(deleted.exitCode == 0 || deleted.exitCode == 1, qPrintable(deleted.err));

        auto opened = tavrel::app::OpenDatabase(connection, m_databases.folder().path());
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        const tavrel::app::DatabaseConnection& db = *opened.connection;
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM Userinfo WHERE Deptid IS NOT NULL AND Deptid "
                           "NOT IN (SELECT Deptid FROM Dept)"),
                 qint64(0));
        const qint64 persons = Count(db, "SELECT COUNT(*) FROM Userinfo");
        const qint64 departmentLeft =
            Count(db, "SELECT COUNT(*) FROM Dept WHERE Deptid = " + doomed);

        // The delete did what it said.
        QCOMPARE(departmentLeft, qint64(deleted.exitCode == 0 ? 0 : 1));
        if (deleted.exitCode != 0)
            QVERIFY(!deleted.err.trimmed().isEmpty());
        // So did the import: every person added, or none and every row refused with a reason
        // (or the whole file, when --dept named the department).
        const QStringList lines = imported.out.split(u'\n', Qt::SkipEmptyParts);
        if (imported.exitCode == 0) {
            QCOMPARE(lines.size(), kPersons);
            for (const QString& line : lines)
                QVERIFY2(line.section(u'\t', 1, 1) == QLatin1String("add"), qPrintable(line));
            QCOMPARE(persons, qint64(kPersons));
        } else {
            QCOMPARE(persons, qint64(0));
            QVERIFY(!imported.err.trimmed().isEmpty());
            // A database that gave up (a lock not had in time) stores none of the rows shown.
            if (imported.err.contains(QLatin1String("nothing was stored")))
                return;
            for (const QString& line : lines) {
                const QStringList fields = line.split(u'\t');
                QVERIFY2(fields.size() == 5 && fields[1] == QLatin1String("refused") &&
                             !fields[4].isEmpty(),
                         qPrintable(line));
            }
        }
        QVERIFY(imported.exitCode == 0 || deleted.exitCode == 0);
        // Both done: the import came first, and the delete moved its persons up.
        if (imported.exitCode == 0 && deleted.exitCode == 0)
            QCOMPARE(Count(db, "SELECT COUNT(*) FROM Userinfo WHERE Deptid = " + topId),
                     qint64(kPersons));
    }
};

QTEST_GUILESS_MAIN(TestCliDepartmentRace)
#include "test_cli_department_race.moc"
