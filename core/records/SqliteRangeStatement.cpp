/*
 * Wraps one prepared SQLite statement over a time range. open prepares again only when the text
 * changes, resets the statement and binds both bounds from member buffers. step walks the rows
 * until the end or an error, and release resets the statement. m_ended, set by every failure,
 * keeps step from restarting a query that has finished.
 */
#include "records/SqliteRangeStatement.h"

#include <sqlite3.h>

namespace tavrel::records {

SqliteRangeStatement::~SqliteRangeStatement() {
    sqlite3_finalize(m_statement);
}

bool SqliteRangeStatement::fail() {
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    m_ended = true;
    return false;
}

bool SqliteRangeStatement::open(const QString& statement, const QString& from, const QString& to) {
    m_error.clear();
    m_ended = true;
    // A different text finalizes the old statement, so one object holds one query at a time.
    if (m_statement && m_statementText != statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    if (!m_statement) {
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return fail();
        }
        m_statementText = statement;
    }
    // Resets a statement that may still be part way through an earlier run before it is bound
    // again.
    sqlite3_reset(m_statement);
    // Kept in members because SQLITE_STATIC binding reads these bytes in place until the next
    // open.
    m_from = from.toUtf8();
    m_to = to.toUtf8();
    if (sqlite3_bind_text(m_statement, 1, m_from.constData(), int(m_from.size()), SQLITE_STATIC) !=
            SQLITE_OK ||
        sqlite3_bind_text(m_statement, 2, m_to.constData(), int(m_to.size()), SQLITE_STATIC) !=
            SQLITE_OK)
        return fail();
    m_ended = false;
    return true;
}

bool SqliteRangeStatement::step() {
    // A statement stepped again after its end would start the query over.
    if (m_ended)
        return false;
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW)
        return true;
    if (stepped != SQLITE_DONE)
        fail();
    // Resets after the end and after an error alike, letting go of the snapshot; m_error stays for
    // the caller.
    release();
    return false;
}

void SqliteRangeStatement::release() {
    m_ended = true;
    if (m_statement)
        sqlite3_reset(m_statement);
}

} // namespace tavrel::records
