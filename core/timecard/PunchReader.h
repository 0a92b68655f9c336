#pragma once

#include "app/DatabaseConnection.h"
#include "records/SqliteRangeStatement.h"
#include "timecard/DayRules.h"

#include <QSqlQuery>
#include <memory>
#include <string>

namespace tavrel::timecard {

// Every stored record of a time range as a punch, person by person in the order of their
// numbers as text, each person's in time order: one pass over the (Userid, CheckTime) index.
// On SQLite read straight through the library under the driver, elsewhere through the driver.
class PunchReader {
public:
    explicit PunchReader(const app::DatabaseConnection& db);
    PunchReader(const PunchReader&) = delete;
    PunchReader& operator=(const PunchReader&) = delete;

    // The records from `from` 00:00:00 up to (not including) `until` 00:00:00.
    bool open(const QDate& from, const QDate& until);
    // Moves to the next punch; false at the end or on a failure (error() tells which).
    bool next();
    // Whether this punch is of another person than the one before.
    bool newPerson() const { return m_newPerson; }
    const QString& userid() const { return m_userid; }
    WallSeconds time() const { return m_time; }
    const QString& error() const { return m_error; }

    // The statement of the pass, shared with the bare scan it is measured against.
    static QString Statement();

private:
    bool nextSqlite();
    bool nextDriver();

    std::unique_ptr<records::SqliteRangeStatement> m_sqlite;
    QSqlQuery m_query;
    std::string m_useridBytes;
    QString m_userid;
    WallSeconds m_time = 0;
    bool m_newPerson = false;
    QString m_error;
};

} // namespace tavrel::timecard
