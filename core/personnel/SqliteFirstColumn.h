#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

struct sqlite3;

namespace tavrel::personnel {

// The first column of every row of `statement`, its values bound by their names, read straight
// through the SQLite library under a connection of Qt's SQLite driver. The driver turns every
// value of every row into a variant, and every text into UTF-16 inside SQLite first, which
// costs several times SQLite's own work when tens of thousands of short texts are all a
// statement gives; here each becomes a string once, from the UTF-8 SQLite holds. A NULL is a
// null string, as the driver gives it. Nothing, with `error` set, when SQLite refuses the
// statement or a value. Must be used on the thread that owns the connection.
std::optional<QStringList> SqliteFirstColumn(sqlite3* handle, const QString& statement,
                                             const QVariantMap& values, QString& error);

} // namespace tavrel::personnel
