#include "records/TextExportWriter.h"

#include "records/ExportFields.h"

namespace tavrel::records {

TextExportWriter::TextExportWriter(const ExportSettings& settings)
    : m_settings(settings), m_separator(std::max(settings.separatorCount, 0), settings.separator),
      m_file(settings.encoding) {}

bool TextExportWriter::open(const QString& fileName, const QStringList&) {
    return m_file.open(fileName) || fail(m_file.errorString());
}

bool TextExportWriter::writeRecord(const ListedRecord& record) {
    return m_file.writeLine(ExportValues(record, m_settings).join(m_separator)) ||
           fail(m_file.errorString());
}

bool TextExportWriter::finish() {
    return m_file.commit() || fail(m_file.errorString());
}

} // namespace tavrel::records
