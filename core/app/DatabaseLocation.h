#pragma once

#include <QString>
#include <optional>

namespace tavrel::app {

// The SQL flavours the schema scripts and the error classifier know about. Odbc stands for
// an Access database reached through the platform's ODBC driver.
enum class SqlDialect { Sqlite, PostgreSql, Odbc };

// Where the database lives, decoded from the `DBConnection` setting.
struct DatabaseLocation {
    SqlDialect dialect = SqlDialect::Sqlite;
    QString sqliteFile;     // absolute path, Sqlite only
    QString host;           // PostgreSql only
    int port = 0;           // PostgreSql only
    QString user;           // PostgreSql only
    QString password;       // PostgreSql only, may be empty
    QString databaseName;   // PostgreSql only
    QString odbcConnection; // Odbc only: handed to the driver unchanged
};

struct DatabaseLocationResult {
    std::optional<DatabaseLocation> location;
    QString error; // set when location is empty
};

inline constexpr char kDefaultDatabaseFile[] = "Viz2003.db";
inline constexpr int kDefaultPostgresPort = 5432;

// Accepts:
//  - an empty string, or the historic Jet string naming "Viz2003.mdb", which both mean the
//    SQLite file `Viz2003.db` in the program folder;
//  - "sqlite:PATH" (a relative PATH is taken from the program folder);
//  - "postgresql://user[:password]@host[:port]/database";
//  - "odbc:..." passed to the ODBC driver as it stands.
DatabaseLocationResult ParseDatabaseLocation(const QString& connectionString,
                                             const QString& programFolder);

} // namespace tavrel::app
