#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel::records {

// A query over a range of record times run straight on the SQLite library under a connection
// of Qt's SQLite driver: prepared once and kept while its text stays the same, the two bounds
// bound as UTF-8, stepped until its end, after which it stays ended rather than starting over.
// Must be used on the thread that owns the connection, and go before the connection is closed.
class SqliteRangeStatement {
public:
    explicit SqliteRangeStatement(sqlite3* handle) : m_handle(handle) {}
    ~SqliteRangeStatement();
    SqliteRangeStatement(const SqliteRangeStatement&) = delete;
    SqliteRangeStatement& operator=(const SqliteRangeStatement&) = delete;

    // Runs `statement` with its two bound times from the first row; false with error() set
    // when SQLite refuses it.
    bool open(const QString& statement, const QString& from, const QString& to);
    // Moves to the next row; false at the end or on a failure (error() is set then).
    bool step();
    // Lets go of the read snapshot; the statement stays prepared.
    void release();

    sqlite3_stmt* row() const { return m_statement; }
    QString error() const { return m_error; }

private:
    bool fail();

    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
    QString m_statementText; // what m_statement was prepared from
    // The bound times, kept alive for as long as the statement holds them.
    QByteArray m_from;
    QByteArray m_to;
    bool m_ended = true;
    QString m_error;
};

} // namespace tavrel::records
