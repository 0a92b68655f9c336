// Connection strings, opening and failing to open, per-thread connections, SQLite settings
// for one writer and several readers, and transactions.
#include "PostgresCluster.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseTransaction.h"
#include "app/SchemaUpgrade.h"

#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace tavrel;
using app::SqlDialect;

namespace {

const QString kFolder = QStringLiteral("/opt/tavrel/");

constexpr int kThreadWaitMs = 30000;

int CountRows(const QSqlDatabase& db, const QString& table) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("Select count(*) from ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// What a second connection's insert did while this thread held a transaction: the test
// sets `holderCommitting` just before its commit, so an insert that ended after that waited
// for the commit, and one that ended before it did not wait at all.
struct OtherInsert {
    QSemaphore attempting; // released just before the insert is sent
    std::atomic<bool> done{false};
    std::atomic<bool> stored{false};
    std::atomic<bool> holderCommitting{false};
    std::atomic<bool> endedAfterCommit{false};
};

// A thread that opens its own connection and inserts department 'B' when started.
std::unique_ptr<QThread> InsertDeptElsewhere(const QString& connection, const QString& folder,
                                             OtherInsert* other) {
    return std::unique_ptr<QThread>(QThread::create([connection, folder, other] {
        auto opened = app::OpenDatabase(connection, folder);
        other->attempting.release();
        if (opened.ok()) {
            QSqlQuery insert(opened.connection->database());
            other->stored =
                insert.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('B',0)"));
            other->endedAfterCommit = other->holderCommitting.load();
        }
        other->done = true;
    }));
}

// Called with this thread's transaction open and the other insert started: waits until the
// insert is on its way, then, on SQLite, whose transaction holds the whole database from its
// start, for `holdMs` in which the insert must stay held back (a slower machine only makes
// this prove less, never fail); on PostgreSQL, which locks rows, until the insert went
// through meanwhile. What went otherwise; empty when it went so.
QString MeetOtherInsert(SqlDialect dialect, OtherInsert& other, int holdMs) {
    if (!other.attempting.tryAcquire(1, kThreadWaitMs))
        return QStringLiteral("the other insert was never sent");
    if (dialect == SqlDialect::Sqlite) {
        QThread::msleep(holdMs);
        return other.done ? QStringLiteral("the other insert was not held back") : QString();
    }
    if (!QTest::qWaitFor([&] { return other.done.load(); }, kThreadWaitMs))
        return QStringLiteral("the other insert waited for a row lock it does not need");
    return other.stored ? QString() : QStringLiteral("the other insert was refused");
}

} // namespace

class TestDatabaseConnection : public QObject {
    Q_OBJECT

private slots:
    void parsesConnectionStrings_data();
    void parsesConnectionStrings();
    void refusesBadConnectionStrings_data();
    void refusesBadConnectionStrings();
    void openFailureIsAResult_data();
    void openFailureIsAResult();
    void sqliteSuitsOneWriterAndReaders();
    void oneConnectionPerThread_data();
    void oneConnectionPerThread();
    void waitingWriterGetsThrough_data();
    void waitingWriterGetsThrough();
    void readFirstTransactionStillWrites_data();
    void readFirstTransactionStillWrites();
    void transactionRollsBackUnlessCommitted_data();
    void transactionRollsBackUnlessCommitted();

private:
    void addDialects();
    std::unique_ptr<app::DatabaseConnection> openShared(SqlDialect dialect, QString* text);

    test::TestDatabases m_databases;
};

void TestDatabaseConnection::addDialects() {
    TAVREL_DIALECT_COLUMN();
    QTest::newRow("sqlite") << SqlDialect::Sqlite;
    QTest::newRow("postgresql") << SqlDialect::PostgreSql;
}

// A database with its schema, whose connection string a second thread can open too.
std::unique_ptr<app::DatabaseConnection> TestDatabaseConnection::openShared(SqlDialect dialect,
                                                                            QString* text) {
    QString error;
    *text = m_databases.emptyConnectionString(dialect, &error);
    if (text->isEmpty())
        return nullptr;
    auto opened = app::OpenDatabase(*text, m_databases.folder().path());
    if (opened.ok())
        app::PrepareSchema(*opened.connection);
    return std::move(opened.connection);
}

void TestDatabaseConnection::parsesConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("target"); // file, host:port/user/password/db, or ODBC text

    const QString defaultFile = kFolder + QStringLiteral("Viz2003.db");
    QTest::newRow("empty") << QString() << SqlDialect::Sqlite << defaultFile;
    QTest::newRow("blank") << QStringLiteral("  ") << SqlDialect::Sqlite << defaultFile;
    QTest::newRow("historic default")
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Att\\Viz2003.mdb")
        << SqlDialect::Sqlite << defaultFile;
    QTest::newRow("sqlite absolute") << QStringLiteral("sqlite:/var/lib/att.db")
                                     << SqlDialect::Sqlite << QStringLiteral("/var/lib/att.db");
    QTest::newRow("sqlite relative") << QStringLiteral("sqlite:data/att.db") << SqlDialect::Sqlite
                                     << kFolder + QStringLiteral("data/att.db");
    QTest::newRow("postgresql") << QStringLiteral("postgresql://att@db.local:6543/attendance")
                                << SqlDialect::PostgreSql
                                << QStringLiteral("db.local:6543/att//attendance");
    QTest::newRow("postgresql default port and password")
        << QStringLiteral("postgresql://att:s%40cret@10.0.0.5/attendance") << SqlDialect::PostgreSql
        << QStringLiteral("10.0.0.5:5432/att/s@cret/attendance");
    QTest::newRow("odbc") << QStringLiteral("odbc:DSN=Attendance;UID=a") << SqlDialect::Odbc
                          << QStringLiteral("DSN=Attendance;UID=a");
}

void TestDatabaseConnection::parsesConnectionStrings() {
    QFETCH(QString, text);
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, target);
    const app::DatabaseLocationResult parsed = app::ParseDatabaseLocation(text, kFolder);
    QVERIFY2(parsed.location, qPrintable(parsed.error));
    const app::DatabaseLocation& location = *parsed.location;
    QCOMPARE(location.dialect, dialect);
    switch (dialect) {
    case SqlDialect::Sqlite:
        QCOMPARE(location.sqliteFile, target);
        break;
    case SqlDialect::PostgreSql:
        QCOMPARE(QStringLiteral("%1:%2/%3/%4/%5")
                     .arg(location.host)
                     .arg(location.port)
                     .arg(location.user, location.password, location.databaseName),
                 target);
        break;
    case SqlDialect::Odbc:
        QCOMPARE(location.odbcConnection, target);
        break;
    }
}

void TestDatabaseConnection::refusesBadConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown kind") << QStringLiteral("mysql://a@b/c");
    QTest::newRow("sqlite without file") << QStringLiteral("sqlite:");
    QTest::newRow("postgresql without user") << QStringLiteral("postgresql://db.local/att");
    QTest::newRow("postgresql without database") << QStringLiteral("postgresql://a@db.local");
    QTest::newRow("postgresql bad port") << QStringLiteral("postgresql://a@db.local:99999/att");
    QTest::newRow("odbc without source") << QStringLiteral("odbc:");
    QTest::newRow("another Access file")
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Att\\Other.mdb");
}

void TestDatabaseConnection::refusesBadConnectionStrings() {
    QFETCH(QString, text);
    const app::DatabaseLocationResult parsed = app::ParseDatabaseLocation(text, kFolder);
    QVERIFY(!parsed.location);
    QVERIFY(!parsed.error.isEmpty());
}

void TestDatabaseConnection::openFailureIsAResult_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite in a missing folder") << QStringLiteral("missing folder");
    QTest::newRow("sqlite on a file that is no database") << QStringLiteral("garbage file");
    QTest::newRow("postgresql port without server") << QStringLiteral("closed port");
    QTest::newRow("postgresql missing database") << QStringLiteral("missing database");
    QTest::newRow("odbc without driver") << QStringLiteral("odbc");
}

void TestDatabaseConnection::openFailureIsAResult() {
    QFETCH(QString, kind);
    const QString folder = m_databases.folder().path();
    QString text;
    QString expected; // part of the error, when it is ours
    if (kind == QLatin1String("missing folder")) {
        text = QStringLiteral("sqlite:") + folder + QStringLiteral("/no/such/folder/a.db");
    } else if (kind == QLatin1String("garbage file")) {
        const QString path = folder + QStringLiteral("/garbage.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        text = QStringLiteral("sqlite:") + path;
    } else if (kind == QLatin1String("closed port")) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("QPSQL driver missing");
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        text = QStringLiteral("postgresql://postgres@127.0.0.1:%1/att").arg(port);
    } else if (kind == QLatin1String("missing database")) {
        TAVREL_REQUIRE_DIALECT(m_databases, SqlDialect::PostgreSql);
        text = m_databases.cluster().connectionString(QStringLiteral("no_such_database"));
    } else {
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("QODBC is installed here; the missing-driver case cannot be shown");
        text = QStringLiteral("odbc:DSN=Attendance");
        expected = QStringLiteral("QODBC");
    }
    const app::DatabaseOpenResult opened = app::OpenDatabase(text, folder);
    QVERIFY(!opened.ok());
    QVERIFY(!opened.error.trimmed().isEmpty());
    if (!expected.isEmpty())
        QVERIFY2(opened.error.contains(expected), qPrintable(opened.error));
    // The connection name was released: nothing is left behind to leak or collide.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("tavrel.db.")), qPrintable(name));
}

void TestDatabaseConnection::sqliteSuitsOneWriterAndReaders() {
    QString error;
    auto connection = m_databases.openEmpty(SqlDialect::Sqlite, &error);
    QVERIFY2(connection, qPrintable(error));
    QSqlQuery query(connection->database());
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("journal_mode"), QStringLiteral("wal")},
        {QStringLiteral("foreign_keys"), QStringLiteral("1")},
        {QStringLiteral("busy_timeout"), QString::number(app::kSqliteBusyTimeoutMs)},
        {QStringLiteral("synchronous"), QStringLiteral("1")},
    };
    for (const auto& [pragma, value] : expected) {
        QVERIFY2(query.exec(QStringLiteral("PRAGMA ") + pragma) && query.next(),
                 qPrintable(pragma));
        QCOMPARE(query.value(0).toString(), value);
    }
}

void TestDatabaseConnection::oneConnectionPerThread_data() {
    addDialects();
}

// A writer thread holds a transaction open while this thread reads: the reader is not
// blocked and sees the committed state only.
void TestDatabaseConnection::oneConnectionPerThread() {
    QFETCH(SqlDialect, dialect);
    TAVREL_REQUIRE_DIALECT(m_databases, dialect);
    QString text;
    auto reader = openShared(dialect, &text);
    QVERIFY(reader);

    QString writerName;
    bool committed = false;
    QSemaphore written;
    QSemaphore read;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        auto opened = app::OpenDatabase(text, m_databases.folder().path());
        if (opened.ok()) {
            writerName = opened.connection->connectionName();
            app::DatabaseTransaction transaction(opened.connection->database());
            QSqlQuery insert(opened.connection->database());
            insert.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('A',0)"));
            written.release();
            read.acquire();
            committed = transaction.commit();
        } else {
            written.release();
        }
    }));
    writer->start();
    QVERIFY(written.tryAcquire(1, kThreadWaitMs));
    const int countDuringWrite = CountRows(reader->database(), QStringLiteral("Dept"));
    read.release();
    QVERIFY(writer->wait(kThreadWaitMs));
    QVERIFY(!writerName.isEmpty());
    QVERIFY(writerName != reader->connectionName());
    QCOMPARE(countDuringWrite, 0);
    QVERIFY(committed);
    QCOMPARE(CountRows(reader->database(), QStringLiteral("Dept")), 1);
}

void TestDatabaseConnection::waitingWriterGetsThrough_data() {
    addDialects();
}

// While this thread holds a write transaction for a moment, a second thread's insert waits
// for it instead of failing at once: on SQLite it is sent while the transaction holds the
// database and ends only after the commit; PostgreSQL lets it through meanwhile.
void TestDatabaseConnection::waitingWriterGetsThrough() {
    QFETCH(SqlDialect, dialect);
    TAVREL_REQUIRE_DIALECT(m_databases, dialect);
    // Time for the second insert to reach the database and be held there; a slower machine
    // only makes the test prove less, never fail.
    constexpr int kHoldMs = 300;
    QString text;
    auto holder = openShared(dialect, &text);
    QVERIFY(holder);

    OtherInsert other;
    const auto second = InsertDeptElsewhere(text, m_databases.folder().path(), &other);
    {
        app::DatabaseTransaction transaction(holder->database());
        QSqlQuery insert(holder->database());
        QVERIFY(insert.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('A',0)")));
        second->start();
        const QString met = MeetOtherInsert(dialect, other, kHoldMs);
        QVERIFY2(met.isEmpty(), qPrintable(met));
        other.holderCommitting = true;
        QVERIFY(transaction.commit());
    }
    QVERIFY(second->wait(kThreadWaitMs));
    QVERIFY(other.stored);
    QCOMPARE(other.endedAfterCommit.load(), dialect == SqlDialect::Sqlite);
    QCOMPARE(CountRows(holder->database(), QStringLiteral("Dept")), 2);
}

void TestDatabaseConnection::readFirstTransactionStillWrites_data() {
    addDialects();
}

// A transaction that reads before it writes, while another connection commits a row in
// between (the engine's health row while the window stores a terminal's answer): its write
// waits its turn rather than failing with "database is locked".
void TestDatabaseConnection::readFirstTransactionStillWrites() {
    QFETCH(SqlDialect, dialect);
    TAVREL_REQUIRE_DIALECT(m_databases, dialect);
    constexpr int kOtherWriterMs = 300;
    QString text;
    auto first = openShared(dialect, &text);
    QVERIFY(first);

    OtherInsert other;
    const auto thread = InsertDeptElsewhere(text, m_databases.folder().path(), &other);
    {
        app::DatabaseTransaction transaction(first->database());
        QCOMPARE(CountRows(first->database(), QStringLiteral("Dept")), 0);
        thread->start();
        const QString met = MeetOtherInsert(dialect, other, kOtherWriterMs);
        QVERIFY2(met.isEmpty(), qPrintable(met));
        QSqlQuery insert(first->database());
        QVERIFY2(insert.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('A',0)")),
                 qPrintable(insert.lastError().text()));
        other.holderCommitting = true;
        QVERIFY(transaction.commit());
    }
    QVERIFY(thread->wait(kThreadWaitMs));
    QVERIFY(other.stored);
    QCOMPARE(other.endedAfterCommit.load(), dialect == SqlDialect::Sqlite);
    QCOMPARE(CountRows(first->database(), QStringLiteral("Dept")), 2);
}

void TestDatabaseConnection::transactionRollsBackUnlessCommitted_data() {
    addDialects();
}

void TestDatabaseConnection::transactionRollsBackUnlessCommitted() {
    QFETCH(SqlDialect, dialect);
    TAVREL_OPEN_EMPTY(m_databases, dialect, connection);
    app::PrepareSchema(*connection);
    const QSqlDatabase db = connection->database();
    {
        app::DatabaseTransaction transaction(db);
        QVERIFY(transaction.active());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('A',0)")));
        QCOMPARE(CountRows(db, QStringLiteral("Dept")), 1);
    }
    QCOMPARE(CountRows(db, QStringLiteral("Dept")), 0);
    {
        app::DatabaseTransaction transaction(db);
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("Insert into Dept(DeptName,SupDeptid) values('B',0)")));
        QVERIFY(transaction.commit());
        QVERIFY(!transaction.commit());
    }
    QCOMPARE(CountRows(db, QStringLiteral("Dept")), 1);
}

QTEST_GUILESS_MAIN(TestDatabaseConnection)
#include "test_database_connection.moc"
