#pragma once

#include "records/RecordQuery.h"
#include "records/SqliteRangeStatement.h"

#include <QSqlDatabase>
#include <array>
#include <string>

namespace tavrel::records {

// The rows of a record query read straight through the SQLite library the connection's driver
// runs on. The driver turns every value of every row into a variant (and every text into
// UTF-16 inside SQLite first), which costs more than SQLite's own work for the row; here each
// text becomes a string once, from the UTF-8 SQLite holds. The statement stays prepared
// between queries, so this must go before the connection is closed.
class SqliteRecordRows {
public:
    // Unavailable unless the connection runs on Qt's SQLite driver.
    explicit SqliteRecordRows(const QSqlDatabase& db);
    SqliteRecordRows(const SqliteRecordRows&) = delete;
    SqliteRecordRows& operator=(const SqliteRecordRows&) = delete;

    static constexpr std::size_t kTextColumnCount = 9;

    bool available() const { return m_available; }

    // Runs `statement` (the record columns in the cursor's order, two bound times); false
    // with error() set when SQLite refuses it.
    bool open(const QString& statement, const QString& from, const QString& to);
    // Lets go of the statement's read snapshot; the statement stays prepared.
    void close();
    // Moves to the next row; false at the end or on a failure (error() tells which).
    bool next();
    const ListedRecord& record() const { return m_record; }
    QString error() const { return m_error; }

private:
    bool fail(const char* what);

    bool m_available;
    SqliteRangeStatement m_statement;
    ListedRecord m_record;
    // The bytes each text column held in the row before, to keep a repeated text's string.
    std::array<std::string, kTextColumnCount> m_previous;
    QString m_error;
};

} // namespace tavrel::records
