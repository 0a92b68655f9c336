#include "records/CsvExportWriter.h"

#include "records/ExportFields.h"

namespace tavrel::records {

QString CsvField(const QString& value) {
    const bool needsQuotes = value.contains(u',') || value.contains(u'"') ||
                             value.contains(u'\r') || value.contains(u'\n');
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

CsvExportWriter::CsvExportWriter(const ExportSettings& settings)
    : m_settings(settings), m_file(settings.encoding) {}

bool CsvExportWriter::open(const QString& fileName, const QStringList& headings) {
    if (!m_file.open(fileName))
        return fail(m_file.errorString());
    return writeLine(headings);
}

bool CsvExportWriter::writeRecord(const ListedRecord& record) {
    return writeLine(ExportValues(record, m_settings));
}

bool CsvExportWriter::writeLine(const QStringList& values) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        line += CsvField(values[i]);
    }
    return m_file.writeLine(line) || fail(m_file.errorString());
}

bool CsvExportWriter::finish() {
    return m_file.commit() || fail(m_file.errorString());
}

} // namespace tavrel::records
