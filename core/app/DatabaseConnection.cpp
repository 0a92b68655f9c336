/*
 * Opens named Qt SQL connections for SQLite, PostgreSQL or ODBC and wraps each in a
 * DatabaseConnection tied to its opening thread. OpenDatabase checks that the driver is present,
 * registers the connection under a fresh name, configures and opens it, and runs the dialect's
 * set-up statements. On any failure the registration is removed and only the error comes back. The
 * wrapper hands out the handle by name and can rebuild the location from the live connection for
 * another thread. It closes and unregisters the connection on destruction.
 */
#include "DatabaseConnection.h"

#include "DatabaseLogging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace tavrel::app {

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kPostgresDriver = QStringLiteral("QPSQL");
const QString kOdbcDriver = QStringLiteral("QODBC");

// An empty name, returned for a value outside the enum, fails the driver check in OpenDatabase.
QString DriverFor(SqlDialect dialect) {
    switch (dialect) {
    case SqlDialect::Sqlite:
        return kSqliteDriver;
    case SqlDialect::PostgreSql:
        return kPostgresDriver;
    case SqlDialect::Odbc:
        return kOdbcDriver;
    }
    return {};
}

// Names must be unique per process; the thread address keeps them readable in logs.
QString NextConnectionName() {
    static std::atomic<quint64> counter{0};
    // E.g. the third connection in the process, opened on a thread with id 0x7f3a, is
    // "tavrel.db.7f3a.3"; the counter alone makes names unique, and the thread part only helps the
    // logs.
    return QStringLiteral("tavrel.db.%1.%2")
        .arg(quintptr(QThread::currentThreadId()), 0, 16)
        .arg(++counter);
}

void Configure(QSqlDatabase& db, const DatabaseLocation& location) {
    switch (location.dialect) {
    case SqlDialect::Sqlite:
        db.setDatabaseName(location.sqliteFile);
        // The busy time-out makes a writer wait for the lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
        break;
    case SqlDialect::PostgreSql:
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.user);
        db.setPassword(location.password);
        db.setDatabaseName(location.databaseName);
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1").arg(kPostgresConnectTimeoutSeconds));
        break;
    case SqlDialect::Odbc:
        // ODBC takes the whole connection text as the database name.
        db.setDatabaseName(location.odbcConnection);
        break;
    }
}

// WAL lets the GUI thread read while the engine thread writes; synchronous=NORMAL is the
// setting WAL is designed for (a power cut may lose the last commits, never corrupt).
// Reading the journal mode back also proves the file really is an SQLite database.
QString PrepareSqlite(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        const QString error = query.lastError().text();
        return error.trimmed().isEmpty() ? QStringLiteral("no SQLite journal mode") : error;
    }
    const QString mode = query.value(0).toString();
    // SQLite answers with the mode it actually uses; a different one is only logged, and the
    // connection stays usable.
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qCWarning(lcDb) << "SQLite kept journal mode" << mode << "for" << db.databaseName();
    for (const char* pragma : {"PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL"}) {
        if (!query.exec(QString::fromLatin1(pragma)))
            return query.lastError().text();
    }
    return {};
}

// The upgrade meets objects that exist on purpose; the server's notices about them would
// only clutter standard error.
QString PreparePostgres(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SET client_min_messages TO warning")))
        return query.lastError().text();
    return {};
}

} // namespace

DatabaseConnection::DatabaseConnection(QString name, SqlDialect dialect)
    : m_name(std::move(name)), m_dialect(dialect), m_owner(QThread::currentThread()) {}

DatabaseConnection::~DatabaseConnection() {
    {
        // The handle is scoped so that it is gone before removeDatabase, which warns when a handle
        // to the connection still exists.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DatabaseConnection::database() const {
    // A use from another thread is logged as critical, but the handle is still returned.
    if (QThread::currentThread() != m_owner)
        qCCritical(lcDb) << "connection" << m_name << "used from a thread that did not open it";
    return QSqlDatabase::database(m_name, false);
}

DatabaseLocation DatabaseConnection::location() const {
    const QSqlDatabase db = database();
    DatabaseLocation location;
    location.dialect = m_dialect;
    switch (m_dialect) {
    case SqlDialect::Sqlite:
        location.sqliteFile = db.databaseName();
        break;
    case SqlDialect::PostgreSql:
        location.host = db.hostName();
        location.port = db.port();
        location.user = db.userName();
        location.password = db.password();
        location.databaseName = db.databaseName();
        break;
    case SqlDialect::Odbc:
        location.odbcConnection = db.databaseName();
        break;
    }
    return location;
}

DatabaseOpenResult OpenDatabase(const DatabaseLocation& location) {
    const QString driver = DriverFor(location.dialect);
    // Checked first, so a missing driver gives a readable message and no connection is registered.
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return {nullptr, QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver)};
    }
    const QString name = NextConnectionName();
    QString error;
    {
        // The block ends the local QSqlDatabase before removeDatabase below, for the same reason
        // as in the destructor.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        Configure(db, location);
        if (!db.open()) {
            error = db.lastError().text();
            if (error.trimmed().isEmpty())
                error = QStringLiteral("the driver refused the connection");
        } else if (location.dialect == SqlDialect::Sqlite) {
            error = PrepareSqlite(db);
        } else if (location.dialect == SqlDialect::PostgreSql) {
            error = PreparePostgres(db);
        }
        // A connection that opened but failed its set-up is closed before it is unregistered.
        if (!error.isEmpty())
            db.close();
    }
    if (!error.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        qCWarning(lcDb) << "cannot open the database:" << error;
        return {nullptr, error};
    }
    qCDebug(lcDb) << "opened" << name;
    return {std::unique_ptr<DatabaseConnection>(new DatabaseConnection(name, location.dialect)),
            {}};
}

DatabaseOpenResult OpenDatabase(const QString& connectionString, const QString& programFolder) {
    const DatabaseLocationResult parsed = ParseDatabaseLocation(connectionString, programFolder);
    if (!parsed.location) {
        qCWarning(lcDb) << "bad database connection string:" << parsed.error;
        return {nullptr, parsed.error};
    }
    return OpenDatabase(*parsed.location);
}

} // namespace tavrel::app
