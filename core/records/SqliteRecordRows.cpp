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

SqliteRecordRows::SqliteRecordRows(const QSqlDatabase& db)
    : m_available(app::SqliteHandle(db) != nullptr), m_statement(app::SqliteHandle(db)) {}

bool SqliteRecordRows::fail(const char* what) {
    m_error = m_statement.error();
    qCWarning(lcExport) << what << m_error;
    return false;
}

bool SqliteRecordRows::open(const QString& statement, const QString& from, const QString& to) {
    m_error.clear();
    return m_statement.open(statement, from, to) || fail("the record query failed:");
}

void SqliteRecordRows::close() {
    m_statement.release();
}

bool SqliteRecordRows::next() {
    if (!m_statement.step()) {
        if (!m_statement.error().isEmpty())
            fail("reading the records failed:");
        return false;
    }
    sqlite3_stmt* row = m_statement.row();
    m_record.logid = sqlite3_column_int64(row, 0);
    for (std::size_t i = 0; i < kTextColumns.size(); ++i)
        ReadText(row, kTextColumns[i].column, m_previous[i], m_record.*kTextColumns[i].field);
    m_record.checkTime = ColumnTime(row, 3);
    m_record.workType = sqlite3_column_int(row, 11);
    m_record.attFlag = sqlite3_column_int(row, 12);
    return true;
}

} // namespace tavrel::records
