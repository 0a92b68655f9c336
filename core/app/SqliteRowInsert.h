#pragma once

#include "DatabaseQueries.h"
#include "InsertOutcome.h"

#include <QSqlDatabase>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel::app {

// Inserts `Checkinout` rows straight through the SQLite library the connection's driver runs
// on, skipping the driver's per-value bookkeeping, which costs several times what SQLite
// itself needs for a row. Works inside whatever transaction the connection has open.
class SqliteRowInsert {
public:
    // Unavailable unless the connection's driver hands out its SQLite handle.
    explicit SqliteRowInsert(const QSqlDatabase& db);
    ~SqliteRowInsert();
    SqliteRowInsert(const SqliteRowInsert&) = delete;
    SqliteRowInsert& operator=(const SqliteRowInsert&) = delete;

    bool available() const { return m_statement != nullptr; }

    // Appends one outcome per row, Inserted or Duplicate. False at the first row refused
    // for any other reason; the rows before it stay stored and the refusal is left for the
    // caller to roll back and find again.
    bool insert(const std::vector<AttendanceRow>& rows, std::vector<InsertOutcome>& outcomes);

private:
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace tavrel::app
