#include "records/SqliteExportCursor.h"

#include "records/ExportLogging.h"

#include <QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace tavrel::records {

namespace {

// Text that is ASCII alone is the same code units in UTF-8 and UTF-16, so it is widened in
// place; any other goes through SQLite's own conversion, the one the driver uses.
bool AppendAscii(QString& out, const unsigned char* text, int size) {
    unsigned char all = 0;
    for (int i = 0; i < size; ++i)
        all |= text[i];
    if (all >= 0x80)
        return false;
    const qsizetype used = out.size();
    out.resize(used + size);
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + used;
    for (int i = 0; i < size; ++i)
        to[i] = text[i];
    return true;
}

} // namespace

SqliteExportCursor::SqliteExportCursor(sqlite3* handle, unsigned fieldMask)
    : m_statement(handle), m_fields(CheckedExportFields(fieldMask)),
      m_timeChecked(std::find(m_fields.begin(), m_fields.end(), ExportField::CheckTime) !=
                    m_fields.end()) {
    m_text.reserve(1024);
}

void SqliteExportCursor::fail(const char* what) {
    m_error = m_statement.error();
    qCWarning(lcExport) << what << m_error;
}

bool SqliteExportCursor::open(const RecordRange& range) {
    m_error.clear();
    const auto [from, to] = ExportBounds(range);
    if (m_statement.open(ExportStatement(m_fields), from, to))
        return true;
    fail("the export query failed:");
    return false;
}

void SqliteExportCursor::appendColumn(int column) {
    sqlite3_stmt* row = m_statement.row();
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return;
    case SQLITE_FLOAT:
        // The driver's variant prints a real its own way (1 where SQLite writes 1.0).
        m_text += QVariant(sqlite3_column_double(row, column)).toString();
        return;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        m_text += QVariant(QByteArray(bytes, sqlite3_column_bytes(row, column))).toString();
        return;
    }
    default: {
        // A whole number's text is its digits, as the driver's variant prints them.
        const unsigned char* text = sqlite3_column_text(row, column);
        if (AppendAscii(m_text, text, sqlite3_column_bytes(row, column)))
            return;
        const auto* text16 = static_cast<const QChar*>(sqlite3_column_text16(row, column));
        m_text += QStringView(text16, sqlite3_column_bytes16(row, column) / 2);
        return;
    }
    }
}

bool SqliteExportCursor::next() {
    if (!m_statement.step()) {
        if (!m_statement.error().isEmpty())
            fail("reading the records failed:");
        return false;
    }
    // Where each field's value lies in m_text: views are taken once the row is whole, as the
    // text may move while it grows.
    std::array<std::pair<qsizetype, qsizetype>, kExportFieldCount> spans{};
    m_text.resize(0);
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        const qsizetype start = m_text.size();
        appendColumn(int(column));
        spans[std::size_t(m_fields[column])] = {start, m_text.size() - start};
    }
    std::array<QStringView, kExportFieldCount> views;
    for (std::size_t field = 0; field < views.size(); ++field)
        views[field] = QStringView(m_text).mid(spans[field].first, spans[field].second);
    viewValues(views);
    // The stored spelling of the time is read by position, with no date-time made.
    if (m_timeChecked)
        m_row.checkTime = StoredTimeParts(views[std::size_t(ExportField::CheckTime)]);
    return true;
}

} // namespace tavrel::records
