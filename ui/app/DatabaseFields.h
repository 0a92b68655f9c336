#pragma once

#include "app/DatabaseLocation.h"

#include <QString>

namespace tavrel::ui {

// The fields of the database connection dialog, as the administrator sees and types them.
struct DatabaseFields {
    app::SqlDialect dialect = app::SqlDialect::Sqlite;
    QString sqliteFile; // as written: relative to the program folder, or absolute
    QString host;
    int port = 0; // 0: the server's default port, left out of the string
    QString databaseName;
    QString user;
    QString password;

    bool operator==(const DatabaseFields&) const = default;
};

// Splits a `DBConnection` string into the dialog's fields. A string the dialog cannot edit
// (empty, the historic default, odbc:, or one that does not parse) shows as the program's own
// SQLite file.
DatabaseFields FieldsFromConnection(const QString& connection);

// The `DBConnection` string for the fields: "sqlite:PATH" or
// "postgresql://user[:password]@host[:port]/database", with the parts percent-encoded where
// an address needs it.
QString ConnectionFromFields(const DatabaseFields& fields);

} // namespace tavrel::ui
