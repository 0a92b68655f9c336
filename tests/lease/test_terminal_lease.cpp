// The terminal lease on SQLite and on a real PostgreSQL server: taken, refused while held
// (naming the holder), released, and ended for a holder that can no longer keep it.
#include "../app/PostgresCluster.h"
#include "app/SchemaUpgrade.h"
#include "lease/LeaseOwner.h"
#include "lease/PostgresLease.h"
#include "lease/SqliteLease.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace tavrel;
using app::SqlDialect;
using lease::LeaseAttempt;
using std::chrono::milliseconds;

namespace {

constexpr qint64 kSerial = 3001;
constexpr qint64 kOtherSerial = 3002;
constexpr int kWaitMs = 30000;

// Polls `done` until it holds or the time runs out.
bool eventually(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

class TestTerminalLease : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

    // A database of the row's dialect with the program's tables; its connection string.
    QString prepared(SqlDialect dialect) {
        QString error;
        const QString text = m_databases.emptyConnectionString(dialect, &error);
        if (text.isEmpty()) {
            qWarning() << error;
            return {};
        }
        auto opened = app::OpenDatabase(text, m_databases.folder().path());
        if (!opened.ok())
            return {};
        app::PrepareSchema(*opened.connection);
        return text;
    }

    std::unique_ptr<lease::TerminalLease> open(const QString& text) {
        return lease::OpenTerminalLease(text, m_databases.folder().path());
    }

    // A lease with a timing of its own on a new SQLite database, whose connection string goes
    // to *text; nothing when the database cannot be made.
    std::unique_ptr<lease::SqliteLease> sqliteLease(lease::SqliteLease::Timing timing,
                                                    QString* text) {
        *text = prepared(SqlDialect::Sqlite);
        const auto location =
            app::ParseDatabaseLocation(*text, m_databases.folder().path()).location;
        if (text->isEmpty() || !location)
            return nullptr;
        return std::make_unique<lease::SqliteLease>(*location, timing);
    }

private slots:
    void takeRefuseRelease_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("SQLite") << SqlDialect::Sqlite;
        QTest::newRow("PostgreSQL") << SqlDialect::PostgreSql;
    }

    // One holder at a time per terminal; the refused one learns who holds it; terminals do
    // not exclude each other; the release lets the next one in.
    void takeRefuseRelease() {
        QFETCH(SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        const QString text = prepared(dialect);
        QVERIFY(!text.isEmpty());
        auto first = open(text);
        auto second = open(text);
        QVERIFY(first && second);

        QVERIFY(first->take(kSerial).taken());
        const LeaseAttempt refused = second->take(kSerial);
        QCOMPARE(refused.outcome, LeaseAttempt::Outcome::Held);
        QCOMPARE(refused.holder.host, lease::ThisProgram().host);
        QCOMPARE(refused.holder.pid, QCoreApplication::applicationPid());
        QCOMPARE(lease::RefusalText(refused), QStringLiteral("terminal in use by %1, program %2")
                                                  .arg(lease::ThisProgram().host)
                                                  .arg(QCoreApplication::applicationPid()));
        // A second terminal at the same time by the same lease is a mistake, not a wait.
        QCOMPARE(first->take(kOtherSerial).outcome, LeaseAttempt::Outcome::Failed);

        QVERIFY(second->take(kOtherSerial).taken());
        second->release();
        first->release();
        QVERIFY(second->take(kSerial).taken());
        QCOMPARE(first->take(kSerial).outcome, LeaseAttempt::Outcome::Held);
        second->release();
        QVERIFY(first->take(kSerial).taken());
        first->release();
    }

    // SQLite: a holder that stops renewing loses the terminal when its row runs out, and
    // its late release leaves the next holder's row alone.
    void sqliteRowRunsOut() {
        QString text;
        // Renewed far less often than it runs out: the row of a program that died.
        const auto silent = sqliteLease({milliseconds(500), std::chrono::hours(1)}, &text);
        QVERIFY(silent);
        auto next = open(text);
        auto third = open(text);
        QVERIFY(silent->take(kSerial).taken());
        QCOMPARE(next->take(kSerial).outcome, LeaseAttempt::Outcome::Held);
        QVERIFY(eventually([&] { return next->take(kSerial).taken(); }));
        silent->release();
        QCOMPARE(third->take(kSerial).outcome, LeaseAttempt::Outcome::Held);
        next->release();
        QVERIFY(third->take(kSerial).taken());
        third->release();
    }

    // SQLite: the row of a program of this computer that has ended frees the terminal at once.
    void sqliteRowOfAnEndedProgram() {
        const QString text = prepared(SqlDialect::Sqlite);
        QVERIFY(!text.isEmpty());
        // A process that waits for its input, so that its id can be read before it ends.
        QProcess ended;
        ended.start(QStringLiteral("cat"));
        QVERIFY(ended.waitForStarted(30000));
        const qint64 pid = ended.processId();
        ended.closeWriteChannel();
        QVERIFY(ended.waitForFinished(30000));
        auto opened = app::OpenDatabase(text, m_databases.folder().path());
        QVERIFY(opened.ok());
        QSqlQuery insert(opened.connection->database());
        insert.prepare(QStringLiteral("INSERT INTO TerminalLease VALUES (?, ?, ?, 'x', ?)"));
        for (const QVariant& value :
             {QVariant(QString::number(kSerial)), QVariant(lease::ThisProgram().host),
              QVariant(pid), QVariant(lease::LeaseClock() + 3600000)})
            insert.addBindValue(value);
        QVERIFY(insert.exec());
        auto next = open(text);
        QVERIFY(next->take(kSerial).taken());
        next->release();
    }

    // SQLite: a turn longer than the row's span keeps the terminal, by its renewals.
    void sqliteTurnRenews() {
        QString text;
        const auto holder = sqliteLease({milliseconds(3000), milliseconds(100)}, &text);
        QVERIFY(holder);
        auto other = open(text);
        QVERIFY(holder->take(kSerial).taken());
        QDeadlineTimer turn(6000);
        while (!turn.hasExpired()) {
            QCOMPARE(other->take(kSerial).outcome, LeaseAttempt::Outcome::Held);
            QThread::msleep(200);
        }
        holder->release();
        QVERIFY(other->take(kSerial).taken());
        other->release();
    }

    // PostgreSQL: the lock ends with the holder's connection, as when its program dies.
    void postgresLockEndsWithConnection() {
        TAVREL_REQUIRE_DIALECT(m_databases, SqlDialect::PostgreSql);
        const QString text = prepared(SqlDialect::PostgreSql);
        QVERIFY(!text.isEmpty());
        auto holder = open(text);
        auto next = open(text);
        QVERIFY(holder->take(kSerial).taken());
        QCOMPARE(next->take(kSerial).outcome, LeaseAttempt::Outcome::Held);

        auto admin = app::OpenDatabase(text, m_databases.folder().path());
        QVERIFY(admin.ok());
        QSqlQuery query(admin.connection->database());
        QVERIFY(query.exec(QStringLiteral(
            "SELECT pg_terminate_backend(l.pid) FROM pg_locks l WHERE l.locktype = 'advisory' "
            "AND l.granted AND l.objsubid = 2")));
        QVERIFY(query.next() && query.value(0).toBool());
        QVERIFY(eventually([&] { return next->take(kSerial).taken(); }));
        // The dead connection's release says so and the next take opens a fresh one.
        holder->release();
        QCOMPARE(holder->take(kSerial).outcome, LeaseAttempt::Outcome::Held);
        next->release();
        QVERIFY(holder->take(kSerial).taken());
        holder->release();
    }
};

QTEST_GUILESS_MAIN(TestTerminalLease)
#include "test_terminal_lease.moc"
