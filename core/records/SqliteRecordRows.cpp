#include "records/SqliteRecordRows.h"

#include "app/SqliteRowInsert.h"
#include "records/ExportLogging.h"
#include "records/ExportRow.h"

#include <array>
#include <sqlite3.h>

namespace tavrel::records {

namespace {

// The longest time text read by position: "yyyy-MM-dd HH:mm:ss".
constexpr int kTimeLength = 19;

QString ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// The stored wall-clock time, read from its text without a string in between.
QDateTime ColumnTime(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int length = text ? qMin(sqlite3_column_bytes(statement, column), kTimeLength) : 0;
    std::array<char16_t, kTimeLength> wide{};
    for (int i = 0; i < length; ++i)
        wide[std::size_t(i)] = char16_t(static_cast<unsigned char>(text[i]));
    const RecordTimeParts parts = StoredTimeParts(QStringView(wide.data(), length));
    return QDateTime(QDate(parts.year, parts.month, parts.day),
                     QTime(parts.hour, parts.minute, parts.second), Qt::UTC);
}

} // namespace

SqliteRecordRows::SqliteRecordRows(const QSqlDatabase& db) : m_handle(app::SqliteHandle(db)) {}

SqliteRecordRows::~SqliteRecordRows() {
    sqlite3_finalize(m_statement);
}

bool SqliteRecordRows::fail(const char* what) {
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    qCWarning(lcExport) << what << m_error;
    return false;
}

bool SqliteRecordRows::open(const QString& statement, const QString& from, const QString& to) {
    m_error.clear();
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
            return fail("cannot prepare the record query:");
        }
        m_statementText = statement;
    }
    sqlite3_reset(m_statement);
    m_from = from.toUtf8();
    m_to = to.toUtf8();
    if (sqlite3_bind_text(m_statement, 1, m_from.constData(), int(m_from.size()), SQLITE_STATIC) !=
            SQLITE_OK ||
        sqlite3_bind_text(m_statement, 2, m_to.constData(), int(m_to.size()), SQLITE_STATIC) !=
            SQLITE_OK)
        return fail("the record query failed:");
    return true;
}

void SqliteRecordRows::close() {
    if (m_statement)
        sqlite3_reset(m_statement);
}

bool SqliteRecordRows::next(ListedRecord& record) {
    if (!m_statement)
        return false;
    const int step = sqlite3_step(m_statement);
    if (step != SQLITE_ROW) {
        if (step != SQLITE_DONE)
            fail("reading the records failed:");
        sqlite3_reset(m_statement);
        return false;
    }
    record.logid = sqlite3_column_int64(m_statement, 0);
    record.userid = ColumnText(m_statement, 1);
    record.name = ColumnText(m_statement, 2);
    record.checkTime = ColumnTime(m_statement, 3);
    record.checkType = ColumnText(m_statement, 4);
    record.statusText = ColumnText(m_statement, 5);
    record.sensorid = ColumnText(m_statement, 6);
    record.clientid = ColumnText(m_statement, 7);
    record.clientName = ColumnText(m_statement, 8);
    record.deptName = ColumnText(m_statement, 9);
    record.duty = ColumnText(m_statement, 10);
    record.workType = sqlite3_column_int(m_statement, 11);
    record.attFlag = sqlite3_column_int(m_statement, 12);
    return true;
}

} // namespace tavrel::records
