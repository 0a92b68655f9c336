#include "SqliteRowInsert.h"

#include "DatabaseLogging.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace tavrel::app {

namespace {

// Only a refusal by the unique index is skipped; every other constraint still fails.
const char kInsert[] =
    "Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
    "values(?,?,?,?,?,?) ON CONFLICT (Userid, CheckTime) DO NOTHING";

// A null string stays NULL, as the driver binds it.
int BindText(sqlite3_stmt* statement, int column, const QString& text) {
    if (text.isNull())
        return sqlite3_bind_null(statement, column);
    return sqlite3_bind_text16(statement, column, text.utf16(), int(text.size() * 2),
                               SQLITE_STATIC);
}

} // namespace

SqliteRowInsert::SqliteRowInsert(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<sqlite3* const*>(handle.data());
    if (!m_handle)
        return;
    if (sqlite3_prepare_v3(m_handle, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK) {
        // A database without the unique index: the driver's way handles it.
        qCDebug(lcDb) << "record insert not prepared directly:" << sqlite3_errmsg(m_handle);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteRowInsert::~SqliteRowInsert() {
    sqlite3_finalize(m_statement);
}

bool SqliteRowInsert::insert(const std::vector<AttendanceRow>& rows,
                             std::vector<InsertOutcome>& outcomes) {
    if (!m_statement)
        return false;
    for (const AttendanceRow& row : rows) {
        // An invalid time has no text; the driver's way reports it.
        if (!row.checkTime.isValid())
            return false;
        const QString timeText = DatabaseTimeText(row.checkTime);
        const bool bound = BindText(m_statement, 1, row.userid) == SQLITE_OK &&
                           BindText(m_statement, 2, timeText) == SQLITE_OK &&
                           BindText(m_statement, 3, row.checkType) == SQLITE_OK &&
                           BindText(m_statement, 4, row.sensorid) == SQLITE_OK &&
                           sqlite3_bind_int(m_statement, 5, row.workType) == SQLITE_OK &&
                           sqlite3_bind_int(m_statement, 6, row.attFlag) == SQLITE_OK;
        const int stepped = bound ? sqlite3_step(m_statement) : SQLITE_ERROR;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (stepped != SQLITE_DONE) {
            qCDebug(lcDb) << "record row refused directly:" << sqlite3_errmsg(m_handle);
            return false;
        }
        outcomes.push_back(sqlite3_changes(m_handle) > 0 ? InsertOutcome::Inserted
                                                         : InsertOutcome::Duplicate);
    }
    return true;
}

} // namespace tavrel::app
