#pragma once

#include "records/RecordQuery.h"

#include <QByteArray>
#include <QSqlDatabase>

struct sqlite3;
struct sqlite3_stmt;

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
    ~SqliteRecordRows();
    SqliteRecordRows(const SqliteRecordRows&) = delete;
    SqliteRecordRows& operator=(const SqliteRecordRows&) = delete;

    bool available() const { return m_handle != nullptr; }

    // Runs `statement` (the record columns in the cursor's order, two bound times); false
    // with error() set when SQLite refuses it.
    bool open(const QString& statement, const QString& from, const QString& to);
    // Lets go of the statement's read snapshot; the statement stays prepared.
    void close();
    // The next row into `record`; false at the end or on a failure (error() tells which).
    bool next(ListedRecord& record);
    QString error() const { return m_error; }

private:
    bool fail(const char* what);

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_statementText; // what m_statement was prepared from
    // The bound times, alive until the statement is reset.
    QByteArray m_from;
    QByteArray m_to;
    QString m_error;
};

} // namespace tavrel::records
