#pragma once

#include "DatabaseQueries.h"
#include "InsertOutcome.h"

#include <QSqlDatabase>
#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel::app {

// The SQLite handle under a connection of Qt's SQLite driver; null for any other driver.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// Inserts `Checkinout` rows straight through the SQLite library the connection's driver runs
// on, skipping the driver's per-value bookkeeping, which costs several times what SQLite
// itself needs for a row. Works inside whatever transaction the connection has open. Its
// statements are kept prepared, so it must go before the connection is closed.
class SqliteRowInsert {
public:
    // Unavailable unless the connection's driver hands out its SQLite handle.
    explicit SqliteRowInsert(const QSqlDatabase& db);
    ~SqliteRowInsert();
    SqliteRowInsert(const SqliteRowInsert&) = delete;
    SqliteRowInsert& operator=(const SqliteRowInsert&) = delete;

    bool available() const { return m_handle != nullptr; }

    // `count` rows with one statement; appends one outcome per row, Inserted or Duplicate.
    // False when the statement was refused for any other reason (SQLite then stored none of
    // them) or could not be prepared.
    bool insert(const AttendanceRow* rows, int count, std::vector<InsertOutcome>& outcomes);

private:
    sqlite3_stmt* statement(int count);

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    std::map<int, sqlite3_stmt*> m_statements; // by row count
};

} // namespace tavrel::app
