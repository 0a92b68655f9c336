#include "SqliteRowInsert.h"

#include "DatabaseLogging.h"
#include "ReturnedRows.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace tavrel::app {

namespace {

const char kInsert[] =
    "Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
    "values(?,?,?,?,?,?)";
const char kRowValues[] = ",(?,?,?,?,?,?)";
// Only a refusal by the unique index is skipped; every other constraint still fails.
const char kSkipStoredReturnNew[] =
    " ON CONFLICT (Userid, CheckTime) DO NOTHING RETURNING Userid, Checktime";
constexpr int kColumns = 6;

// Text goes in as UTF-8, the database's own encoding: bound as UTF-16, SQLite would translate
// every value again inside the step. A null string stays NULL, as the driver binds it. The
// bytes must live until the step.
int BindText(sqlite3_stmt* statement, int column, const QByteArray& text) {
    if (text.isNull())
        return sqlite3_bind_null(statement, column);
    return sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_STATIC);
}

QByteArray Utf8(const QString& text) {
    return text.isNull() ? QByteArray() : text.toUtf8();
}

QByteArray ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QByteArray(text, sqlite3_column_bytes(statement, column)) : QByteArray();
}

} // namespace

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.data());
    return nullptr;
}

SqliteRowInsert::SqliteRowInsert(const QSqlDatabase& db) : m_db(db), m_handle(SqliteHandle(db)) {}

SqliteRowInsert::~SqliteRowInsert() {
    for (const auto& [count, statement] : m_statements)
        sqlite3_finalize(statement);
}

sqlite3_stmt* SqliteRowInsert::statement(int count) {
    const auto cached = m_statements.find(count);
    if (cached != m_statements.end())
        return cached->second;
    QByteArray text(kInsert);
    for (int i = 1; i < count; ++i)
        text += kRowValues;
    text += kSkipStoredReturnNew;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared, nullptr) != SQLITE_OK) {
        // A database without the unique index, say: no use trying again.
        qCDebug(lcDb) << "record rows not prepared:" << sqlite3_errmsg(m_handle);
        sqlite3_finalize(prepared);
        m_handle = nullptr;
        return nullptr;
    }
    m_statements.emplace(count, prepared);
    return prepared;
}

bool SqliteRowInsert::insert(const AttendanceRow* rows, int count,
                             std::vector<InsertOutcome>& outcomes) {
    // A connection closed under the statements has left nothing they could run on.
    sqlite3_stmt* const insert = m_handle && m_db.isOpen() ? statement(count) : nullptr;
    if (!insert)
        return false;
    // Four bound texts per row; reserved up front so that none moves before the step.
    std::vector<QByteArray> texts;
    std::vector<QByteArray> keys;
    texts.reserve(std::size_t(count) * 4);
    keys.reserve(std::size_t(count));
    bool bound = true;
    for (int i = 0; i < count && bound; ++i) {
        const AttendanceRow& row = rows[i];
        // An invalid time has no text; the driver's way reports it.
        if (!row.checkTime.isValid())
            return false;
        const QByteArray& userid = texts.emplace_back(Utf8(row.userid));
        const QByteArray& time = texts.emplace_back(DatabaseTimeText(row.checkTime).toLatin1());
        keys.push_back(RowKey(userid, time));
        const int at = i * kColumns;
        bound = BindText(insert, at + 1, userid) == SQLITE_OK &&
                BindText(insert, at + 2, time) == SQLITE_OK &&
                BindText(insert, at + 3, texts.emplace_back(Utf8(row.checkType))) == SQLITE_OK &&
                BindText(insert, at + 4, texts.emplace_back(Utf8(row.sensorid))) == SQLITE_OK &&
                sqlite3_bind_int(insert, at + 5, row.workType) == SQLITE_OK &&
                sqlite3_bind_int(insert, at + 6, row.attFlag) == SQLITE_OK;
    }
    const std::size_t base = outcomes.size();
    outcomes.resize(base + std::size_t(count), InsertOutcome::Duplicate);
    int stepped = bound ? sqlite3_step(insert) : SQLITE_ERROR;
    for (; stepped == SQLITE_ROW; stepped = sqlite3_step(insert))
        MarkReturnedRow(keys, RowKey(ColumnText(insert, 0), ColumnText(insert, 1)),
                        outcomes.data() + base);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (stepped != SQLITE_DONE) {
        qCDebug(lcDb) << "record rows refused together:" << sqlite3_errmsg(m_handle);
        outcomes.resize(base);
        return false;
    }
    return true;
}

} // namespace tavrel::app
