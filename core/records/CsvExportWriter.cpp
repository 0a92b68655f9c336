/*
 * Writes export rows as CSV through an EncodedLineFile: open() writes the heading line, each
 * writeRow() appends one line built by AppendExportField, and finish() commits the file. Each
 * field is appended straight into the file's pending line and then quoted in place by
 * QuoteCsvTail, so a field is copied only when it needs quotes.
 */
#include "records/CsvExportWriter.h"

#include "records/SpreadsheetText.h"

namespace tavrel::records {

void QuoteCsvTail(QString& line, qsizetype start) {
    MarkSpreadsheetTextTail(line, start);
    const char16_t* data = reinterpret_cast<const char16_t*>(line.constData());
    qsizetype special = start;
    // Looks for the first character that forces quoting; reaching the end means the value stays as
    // it is.
    for (; special < line.size(); ++special) {
        const char16_t c = data[special];
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            break;
    }
    if (special == line.size())
        return;
    // Example: the tail a,b"c becomes "a,b""c".
    const QString value = line.mid(start);
    line.truncate(start);
    line += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

void AppendCsvFields(QString& line, const QStringList& values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        const qsizetype start = line.size();
        line += values[i];
        QuoteCsvTail(line, start);
    }
}

QString CsvField(const QString& value) {
    QString field = value;
    QuoteCsvTail(field, 0);
    return field;
}

CsvExportWriter::CsvExportWriter(const ExportSettings& settings)
    : m_settings(settings), m_fields(CheckedExportFields(settings.fieldMask)),
      m_datePattern(settings.datePattern), m_file(settings.encoding) {}

bool CsvExportWriter::open(const QString& fileName, const QStringList& headings) {
    if (!m_file.open(fileName))
        return fail(m_file.errorString());
    AppendCsvFields(m_file.beginLine(), headings);
    return m_file.endLine() || fail(m_file.errorString());
}

bool CsvExportWriter::writeRow(const ExportRow& row) {
    QString& line = m_file.beginLine();
    // Fields follow CheckedExportFields order, the same ascending order ExportHeadings gives the
    // headings, so each value sits under its heading.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const qsizetype start = line.size();
        AppendExportField(line, row, m_settings, m_datePattern, m_fields[i]);
        QuoteCsvTail(line, start);
    }
    return m_file.endLine() || fail(m_file.errorString());
}

bool CsvExportWriter::finish() {
    return m_file.commit() || fail(m_file.errorString());
}

} // namespace tavrel::records
