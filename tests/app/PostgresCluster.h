#pragma once

// A throw-away PostgreSQL server for tests, and fresh empty databases of either dialect.

#include "app/DatabaseConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tavrel::test {

// Runs initdb and pg_ctl (as the postgres user when we are root) into a temporary folder,
// listening on a free loopback port; stops the server and removes the folder on destruction.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return m_running; }
    // Why the cluster is not running.
    const QString& failure() const { return m_failure; }
    quint16 port() const { return m_port; }

    // Creates an empty database and returns its postgresql:// connection string; empty on
    // failure (with the reason in *error).
    QString createDatabase(QString* error);

    // Superuser connection string of an existing database.
    QString connectionString(const QString& database) const;

    // Stops the server as an administrator's restart does (every connection ends), and
    // starts it again on the same port; false with the reason in failure().
    bool stopServer();
    bool startServer();

private:
    bool start();
    bool runServer(const QString& action, QString* output);
    bool runAsServerUser(const QStringList& command, QString* output);

    QTemporaryDir m_dir;
    QString m_binDir;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_failure;
    int m_databases = 0;
};

// Empty databases of both dialects, each test its own.
class TestDatabases {
public:
    // Starts the PostgreSQL cluster on first need.
    PostgresCluster& cluster();

    // True when databases of this dialect can be had; otherwise *reason says why.
    bool available(app::SqlDialect dialect, QString* reason);

    // Opens a new empty database of the dialect; null with *error on failure.
    std::unique_ptr<app::DatabaseConnection> openEmpty(app::SqlDialect dialect, QString* error);
    // A connection string for a new empty database (SQLite: a new file).
    QString emptyConnectionString(app::SqlDialect dialect, QString* error);

    const QTemporaryDir& folder() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PostgresCluster> m_cluster;
    int m_files = 0;
};

// The PostgreSQL half of the tests may only be skipped outside CI.
bool PostgresRequired();

QString DialectName(app::SqlDialect dialect);

} // namespace tavrel::test

Q_DECLARE_METATYPE(tavrel::app::SqlDialect)

// Adds the "dialect" column and one row per dialect to a _data function.
#define TAVREL_DIALECT_COLUMN() QTest::addColumn<tavrel::app::SqlDialect>("dialect")

// Skips (or fails in CI) when the row's dialect has no server here.
#define TAVREL_REQUIRE_DIALECT(databases, dialect)                                                 \
    do {                                                                                           \
        QString dialectReason;                                                                     \
        if (!(databases).available((dialect), &dialectReason)) {                                   \
            if (tavrel::test::PostgresRequired())                                                  \
                QFAIL(                                                                             \
                    qPrintable(QStringLiteral("PostgreSQL is required in CI: ") + dialectReason)); \
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL here: ") + dialectReason));             \
        }                                                                                          \
    } while (false)

// Opens an empty database of the row's dialect into `connection`.
#define TAVREL_OPEN_EMPTY(databases, dialect, connection)                                          \
    TAVREL_REQUIRE_DIALECT(databases, dialect);                                                    \
    QString openEmptyError;                                                                        \
    auto connection = (databases).openEmpty((dialect), &openEmptyError);                           \
    QVERIFY2(connection, qPrintable(openEmptyError))
