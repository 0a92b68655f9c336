#pragma once

#include "protocol/RecordTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <map>
#include <span>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrel::records {

// What every record of one terminal is stored with besides its own fields, worked out once
// per terminal rather than once per record.
struct BlockRowRules {
    protocol::RecordTimeEncoding encoding = protocol::RecordTimeEncoding::Seconds;
    QByteArray sensorid; // UTF-8; a null array stores NULL
    // `CheckType` by the status byte the terminal sent, after the terminal's `RecStatus`
    // rule; null (stored as NULL) for a status the table does not know.
    std::array<QByteArray, 256> checkType;
};

// What became of one block's rows.
struct BlockInsertOutcome {
    bool stored = false; // every row is in, or was there already
    int inserted = 0;
    int duplicates = 0;
    QString error; // why nothing of the block was stored
};

// Stores the records of a block, or of a few blocks, into `Checkinout` with one statement,
// straight from the bytes the terminal sent: no row object, no Qt string and no date-time
// per record. One statement is atomic, so a refused statement leaves nothing of its blocks
// behind and needs no savepoint. Rows already stored are skipped by the unique index on (`Userid`,
// `CheckTime`) alone and counted from the changes the statement made, so nothing is handed back per
// row. Works inside whatever transaction the connection has open; its statements stay prepared, so
// it must go before the connection is closed.
class SqliteBlockInsert {
public:
    // Unavailable unless the connection runs on Qt's SQLite driver and the table has the
    // unique index the statement names.
    explicit SqliteBlockInsert(const QSqlDatabase& db);
    ~SqliteBlockInsert();
    SqliteBlockInsert(const SqliteBlockInsert&) = delete;
    SqliteBlockInsert& operator=(const SqliteBlockInsert&) = delete;

    bool available() const { return m_handle != nullptr; }
    // The most records one block may carry to be stored this way.
    int mostRows() const { return m_mostRows; }

    // The whole records of `blocks` (record-read replies: the count byte, then records),
    // with one statement.
    BlockInsertOutcome insert(std::span<const QByteArray> blocks, const BlockRowRules& rules);

private:
    sqlite3_stmt* statement(int rows);
    // "yyyy-MM-dd " of a day count of the encoding; false for a day with no date.
    bool dayText(std::uint32_t day, protocol::RecordTimeEncoding encoding, char* text);

    sqlite3* m_handle = nullptr;
    int m_mostRows = 0;
    std::map<int, sqlite3_stmt*> m_statements; // by row count
    // The last day written: records of a block nearly always share it.
    std::uint32_t m_day = 0;
    protocol::RecordTimeEncoding m_dayEncoding = protocol::RecordTimeEncoding::Seconds;
    std::array<char, 11> m_dayText{};
    bool m_dayKnown = false;
};

} // namespace tavrel::records
