#pragma once

#include "DatabaseConnection.h"
#include "InsertOutcome.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::app {

class SqliteRowInsert;

// How a date-time is handed to the database: local wall-clock time to the second, as text.
// One spelling for every writer keeps the unique index on (`Userid`, `CheckTime`) honest,
// and no time zone conversion can shift a record on its way to the server.
QString DatabaseTimeText(const QDateTime& time);

// One attendance record as `Checkinout` stores it.
struct AttendanceRow {
    QString userid;
    QDateTime checkTime;
    QString checkType;
    QString sensorid;
    int workType = 0;
    int attFlag = 0;
};

// Inserts into `Checkinout` through prepared statements, for a whole download. A row
// already stored comes back as Duplicate without disturbing an open transaction (PostgreSQL
// would otherwise abort the rest of the block); any other refusal is Failed.
class CheckinoutWriter {
public:
    explicit CheckinoutWriter(const DatabaseConnection& connection);
    ~CheckinoutWriter();
    CheckinoutWriter(const CheckinoutWriter&) = delete;
    CheckinoutWriter& operator=(const CheckinoutWriter&) = delete;

    InsertOutcome insert(const AttendanceRow& row);

    // Whether insertRows() can store several rows with one statement on this database.
    bool insertsRows() const { return m_rowsStatements; }
    // Several rows with one statement per few dozen rows, far cheaper than a statement per
    // row: one outcome per row, Inserted or Duplicate (of a row stored before or of an equal
    // row earlier in `rows`). Nothing when a statement was refused: the caller rolls back
    // what this call stored and inserts the rows one by one, which names the row and the
    // error.
    std::optional<std::vector<InsertOutcome>> insertRows(const std::vector<AttendanceRow>& rows);

    // The error of the last Failed insert.
    QSqlError lastError() const { return m_lastError; }

private:
    bool insertChunk(const AttendanceRow* rows, int count, std::vector<InsertOutcome>& outcomes);
    QSqlQuery* rowsStatement(int count);

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QSqlQuery m_query;
    bool m_prepared;
    bool m_rowsStatements;
    std::map<int, QSqlQuery> m_rowsQueries; // by row count
    std::unique_ptr<SqliteRowInsert> m_sqliteRows;
    QSqlError m_lastError;
};

// The columns of a table or view. PostgreSQL folds unquoted names to lower case, so the name
// is looked up the way the server stored it.
QSqlRecord TableColumns(const DatabaseConnection& connection, const QString& table);

// A terminal's record status override, as the terminal query of the registry reads it.
struct TerminalRecordStatus {
    QString clientid;
    QString clientName;
    int recStatus = 0;
    QString clientNumber;
};

// "Select Clientid,ClientName,RecStatus,Clientnumber from FingerClient"; nothing on failure.
std::optional<std::vector<TerminalRecordStatus>>
ReadTerminalRecordStatus(const DatabaseConnection& connection);

// A person paired with a terminal (`UserPower`).
struct Pairing {
    QString userid;
    QString clientNumber;
    int powerFlag = 0;
};

// Every pairing, ordered by `Userid` then `ClientNumber`; nothing on failure.
std::optional<std::vector<Pairing>> ReadPairings(const DatabaseConnection& connection);

} // namespace tavrel::app
