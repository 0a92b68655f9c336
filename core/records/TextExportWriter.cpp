/*
 * Writes export rows as separator-joined lines through EncodedLineFile, marking each cell that a
 * spreadsheet would read as a formula. Failures to open, to end a line or to commit the file go to
 * fail with the file's error text.
 */
#include "records/TextExportWriter.h"

#include "records/SpreadsheetText.h"

namespace tavrel::records {

// A negative separatorCount counts as zero; a count of 3 with ';' gives ";;;".
TextExportWriter::TextExportWriter(const ExportSettings& settings)
    : m_settings(settings), m_fields(CheckedExportFields(settings.fieldMask)),
      m_datePattern(settings.datePattern),
      m_separator(std::max(settings.separatorCount, 0), settings.separator),
      m_file(settings.encoding) {}

bool TextExportWriter::open(const QString& fileName, const QStringList&) {
    return m_file.open(fileName) || fail(m_file.errorString());
}

bool TextExportWriter::writeRow(const ExportRow& row) {
    QString& line = m_file.beginLine();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            line += m_separator;
        // Where this field's text begins, so that only this field is checked for a mark.
        const qsizetype start = line.size();
        AppendExportField(line, row, m_settings, m_datePattern, m_fields[i]);
        // Fields joined without a separator make one cell, which only its first field begins.
        if (i == 0 || !m_separator.isEmpty())
            MarkSpreadsheetTextTail(line, start);
    }
    return m_file.endLine() || fail(m_file.errorString());
}

bool TextExportWriter::finish() {
    return m_file.commit() || fail(m_file.errorString());
}

} // namespace tavrel::records
