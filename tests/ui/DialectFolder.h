#pragma once

// A fresh program folder on the database of a test row's dialect.
#include "../app/PostgresCluster.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"

namespace tavrel::test {

// SQLite keeps the folder's own database file; PostgreSQL gets a new empty database that the
// folder's settings name. The folder's connection string, empty (with *error) when the
// database could not be had.
inline QString ConnectFolder(TestDatabases& databases, app::SqlDialect dialect,
                             const QString& folder, QString* error) {
    if (dialect == app::SqlDialect::Sqlite)
        return app::LoadSystemSettings(folder).DBConnection;
    const QString connection = databases.emptyConnectionString(dialect, error);
    if (connection.isEmpty() || !app::SaveDBConnection(folder, connection)) {
        *error += QStringLiteral(" (the folder's settings)");
        return {};
    }
    return connection;
}

} // namespace tavrel::test
