#pragma once

#include "DatabaseLocation.h"

#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <memory>

namespace tavrel::app {

// Language key and default text of the notice shown when the database cannot be opened.
inline constexpr char kLinkDbErrorKey[] = "LinkDBError";
inline constexpr char kLinkDbErrorDefault[] = "数据库连接失败，请重新配置数据库！";

// A writer holding the SQLite file blocks other writers only this long before they fail.
inline constexpr int kSqliteBusyTimeoutMs = 5000;
// How long a PostgreSQL server may take to accept a connection.
inline constexpr int kPostgresConnectTimeoutSeconds = 5;

struct DatabaseOpenResult;

// One open database connection under a name of its own, for use on the thread that opened
// it only (Qt's SQL drivers are not thread-safe). Every thread that touches the database
// (the GUI thread, the engine thread) opens its own. Closing happens on destruction.
class DatabaseConnection {
public:
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // A handle to the connection; valid while this object lives.
    QSqlDatabase database() const;
    SqlDialect dialect() const { return m_dialect; }
    // Where the connection leads, so that another thread can open a connection of its own to
    // the same database.
    DatabaseLocation location() const;
    const QString& connectionName() const { return m_name; }

private:
    friend DatabaseOpenResult OpenDatabase(const DatabaseLocation&);
    DatabaseConnection(QString name, SqlDialect dialect);

    QString m_name;
    SqlDialect m_dialect;
    QThread* m_owner;
};

struct DatabaseOpenResult {
    std::unique_ptr<DatabaseConnection> connection;
    QString error; // why it failed, for the log; the user sees "LinkDBError"
    bool ok() const { return connection != nullptr; }
};

// Opens the database and, for SQLite, switches it to WAL with foreign keys and a busy
// time-out. Never shows anything; a connection that does not open, or a file that turns out
// not to be a database, is a failed result.
DatabaseOpenResult OpenDatabase(const DatabaseLocation& location);

// Parses the `DBConnection` text and opens it.
DatabaseOpenResult OpenDatabase(const QString& connectionString, const QString& programFolder);

} // namespace tavrel::app
