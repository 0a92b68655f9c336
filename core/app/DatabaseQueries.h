#pragma once

#include "DatabaseConnection.h"
#include "InsertOutcome.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

namespace tavrel::app {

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

// Inserts into `Checkinout` through one prepared statement, for a whole download. A row
// already stored comes back as Duplicate without disturbing an open transaction (PostgreSQL
// would otherwise abort the rest of the block); any other refusal is Failed.
class CheckinoutWriter {
public:
    explicit CheckinoutWriter(const DatabaseConnection& connection);

    InsertOutcome insert(const AttendanceRow& row);
    // The error of the last Failed insert.
    QSqlError lastError() const { return m_lastError; }

private:
    SqlDialect m_dialect;
    QSqlQuery m_query;
    bool m_prepared;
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
