#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel::personnel {

// The rows of a listing: the first column's texts, and where each run of rows alike in all the
// other columns starts (the first row, and every row that differs from the one before in any
// of them).
struct ListedTexts {
    QStringList texts;
    std::vector<qsizetype> runStarts;
};

// Runs `statement` straight through the SQLite library under a connection of Qt's SQLite
// driver, its values bound by their names, and hands each row to `row`; false, with `error`
// set, when SQLite refuses the statement or a value. Must be used on the thread that owns the
// connection.
bool SqliteEachRow(sqlite3* handle, const QString& statement, const QVariantMap& values,
                   QString& error, const std::function<void(sqlite3_stmt*)>& row);
// A column of the row as the driver gives it: a whole number, a real number, a string from
// the text, bytes, or a null value.
QVariant SqliteValue(sqlite3_stmt* row, int column);

// A listing read straight through the SQLite library under a connection of Qt's SQLite driver,
// its values bound by their names. The driver turns every value of every row into a variant,
// and every text into UTF-16 inside SQLite first, which costs several times SQLite's own work
// when tens of thousands of short texts are all a statement gives; here each becomes a string
// once, from the UTF-8 SQLite holds, and the other columns are compared as SQLite holds them.
// A NULL is a null string, as the driver gives it. Nothing, with `error` set, when SQLite
// refuses the statement or a value. Must be used on the thread that owns the connection.
std::optional<ListedTexts> SqliteListing(sqlite3* handle, const QString& statement,
                                         const QVariantMap& values, QString& error);

} // namespace tavrel::personnel
