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
    : m_handle(handle), m_fields(CheckedExportFields(fieldMask)),
      m_timeChecked(std::find(m_fields.begin(), m_fields.end(), ExportField::CheckTime) !=
                    m_fields.end()) {
    m_text.reserve(1024);
}

SqliteExportCursor::~SqliteExportCursor() {
    sqlite3_finalize(m_statement);
}

void SqliteExportCursor::fail(const char* what) {
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    qCWarning(lcExport) << what << m_error;
}

bool SqliteExportCursor::open(const RecordRange& range) {
    m_error.clear();
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    const QByteArray statement = ExportStatement(m_fields).toUtf8();
    if (sqlite3_prepare_v2(m_handle, statement.constData(), int(statement.size()), &m_statement,
                           nullptr) != SQLITE_OK) {
        fail("cannot prepare the export query:");
        return false;
    }
    const auto [from, to] = ExportBounds(range);
    const QByteArray from8 = from.toUtf8();
    const QByteArray to8 = to.toUtf8();
    if (sqlite3_bind_text(m_statement, 1, from8.constData(), int(from8.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_bind_text(m_statement, 2, to8.constData(), int(to8.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK) {
        fail("the export query failed:");
        return false;
    }
    return true;
}

void SqliteExportCursor::appendColumn(int column) {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return;
    case SQLITE_FLOAT:
        // The driver's variant prints a real its own way (1 where SQLite writes 1.0).
        m_text += QVariant(sqlite3_column_double(m_statement, column)).toString();
        return;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        m_text += QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column))).toString();
        return;
    }
    default: {
        // A whole number's text is its digits, as the driver's variant prints them.
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        if (AppendAscii(m_text, text, sqlite3_column_bytes(m_statement, column)))
            return;
        const auto* text16 = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
        m_text += QStringView(text16, sqlite3_column_bytes16(m_statement, column) / 2);
        return;
    }
    }
}

bool SqliteExportCursor::next() {
    if (!m_statement)
        return false;
    const int stepped = sqlite3_step(m_statement);
    if (stepped != SQLITE_ROW) {
        if (stepped != SQLITE_DONE)
            fail("reading the records failed:");
        // A statement stepped again after its end would start over.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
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
