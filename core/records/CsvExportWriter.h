#pragma once

#include "records/EncodedLineFile.h"
#include "records/ExportWriter.h"

namespace tavrel::records {

// A CSV file: a heading line of the field descriptions, then one line per record, fields
// joined by commas.
class CsvExportWriter final : public ExportWriter {
public:
    explicit CsvExportWriter(const ExportSettings& settings);

    bool open(const QString& fileName, const QStringList& headings) override;
    bool writeRecord(const ListedRecord& record) override;
    bool finish() override;

private:
    bool writeLine(const QStringList& values);

    ExportSettings m_settings;
    EncodedLineFile m_file;
};

// A value as a CSV field: one holding a comma, a double quote or a line break is put in
// double quotes with its quotes doubled, so that it stays one field; any other is written
// unchanged.
QString CsvField(const QString& value);

} // namespace tavrel::records
