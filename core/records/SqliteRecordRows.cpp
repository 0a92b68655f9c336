#include "records/SqliteRecordRows.h"

#include "app/SqliteRowInsert.h"
#include "records/ExportLogging.h"
#include "records/ExportRow.h"

#include <array>
#include <sqlite3.h>

namespace tavrel::records {

namespace {

struct TextColumn {
    int column;
    QString ListedRecord::*field;
};

// The text columns of a row and where they go; the rest are read one by one.
constexpr std::array<TextColumn, SqliteRecordRows::kTextColumnCount> kTextColumns{{
    {1, &ListedRecord::userid},
    {2, &ListedRecord::name},
    {4, &ListedRecord::checkType},
    {5, &ListedRecord::statusText},
    {6, &ListedRecord::sensorid},
    {7, &ListedRecord::clientid},
    {8, &ListedRecord::clientName},
    {9, &ListedRecord::deptName},
    {10, &ListedRecord::duty},
}};

// The longest time text read by position: "yyyy-MM-dd HH:mm:ss".
constexpr int kTimeLength = 19;

// A text column into `target`, which still holds the column's previous value. Most columns
// repeat from row to row (the person's name, the department, the terminal, the status), so an
// unchanged text keeps its string: no conversion, and the rows a grid keeps share it.
void ReadText(sqlite3_stmt* statement, int column, std::string& previous, QString& target) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) {
        target = QString();
        previous.clear();
        return;
    }
    const std::string_view bytes(text, std::size_t(sqlite3_column_bytes(statement, column)));
    if (!target.isNull() && bytes == previous)
        return;
    previous.assign(bytes);
    target = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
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

bool SqliteRecordRows::next() {
    if (!m_statement)
        return false;
    const int step = sqlite3_step(m_statement);
    if (step != SQLITE_ROW) {
        if (step != SQLITE_DONE)
            fail("reading the records failed:");
        sqlite3_reset(m_statement);
        return false;
    }
    m_record.logid = sqlite3_column_int64(m_statement, 0);
    for (std::size_t i = 0; i < kTextColumns.size(); ++i)
        ReadText(m_statement, kTextColumns[i].column, m_previous[i],
                 m_record.*kTextColumns[i].field);
    m_record.checkTime = ColumnTime(m_statement, 3);
    m_record.workType = sqlite3_column_int(m_statement, 11);
    m_record.attFlag = sqlite3_column_int(m_statement, 12);
    return true;
}

} // namespace tavrel::records
