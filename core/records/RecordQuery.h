#pragma once

#include "app/DatabaseConnection.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

namespace tavrel::records {

// Whole days from `from` through `to`. A record stamped exactly at midnight after `to` is
// inside too, as the record grid has always listed it.
struct RecordRange {
    QDate from;
    QDate to;
};

// One row of `V_Record`: a stored record with its person, department, terminal and status.
struct ListedRecord {
    qint64 logid = 0;
    QString userid;
    QString name;
    QDateTime checkTime;
    QString checkType;
    QString statusText;
    QString sensorid;
    QString clientid;
    QString clientName;
    QString deptName;
    QString duty;
    int workType = 0;
    int attFlag = 0;
};

// The order a cursor hands the records over in.
enum class RecordOrder {
    // By time, then in storage order: the order of exports.
    Time,
    // By personnel number (as text), then by time: the record grid's order. The range is
    // looked up person by person on the (Userid, CheckTime) index, so the first rows come at
    // once and nothing is sorted in a temporary table first.
    PersonThenTime,
};

class SqliteRecordRows;

// The records of a range, read one at a time so that a range of millions of records never
// sits in memory at once: SQLite steps its statement, PostgreSQL hands over rows as they come.
class RecordCursor {
public:
    explicit RecordCursor(const app::DatabaseConnection& connection);
    ~RecordCursor();
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    // Runs the query; false with error() set when the database refuses it.
    bool open(const RecordRange& range, RecordOrder order = RecordOrder::Time);
    // Ends the query early and lets go of what the database holds for it (for SQLite, the
    // read snapshot that keeps the write-ahead log from being folded back).
    void close();
    // Moves to the next record; false at the end or on a failure (error() tells which).
    bool next();
    const ListedRecord& record() const;
    QString error() const { return m_error; }

private:
    QSqlQuery m_query;
    // The same query straight through SQLite, when the connection runs on it.
    std::unique_ptr<SqliteRecordRows> m_sqlite;
    ListedRecord m_record;
    QString m_error;
};

// How many records the range holds, for a progress bar; nothing when the query fails.
std::optional<qint64> CountRecords(const app::DatabaseConnection& connection,
                                   const RecordRange& range);

} // namespace tavrel::records
