#pragma once

#include "records/EncodedLineFile.h"
#include "records/ExportFields.h"
#include "records/ExportWriter.h"

#include <vector>

namespace tavrel::records {

// A CSV file: a heading line of the field descriptions, then one line per record, fields
// joined by commas.
class CsvExportWriter final : public ExportWriter {
public:
    explicit CsvExportWriter(const ExportSettings& settings);

    bool open(const QString& fileName, const QStringList& headings) override;
    bool writeRow(const ExportRow& row) override;
    bool finish() override;

private:
    ExportSettings m_settings;
    std::vector<ExportField> m_fields;
    RecordTimePattern m_datePattern;
    EncodedLineFile m_file;
};

// A value as a CSV field: one a spreadsheet would run as a formula first gets its apostrophe
// (see SpreadsheetText.h); then one holding a comma, a double quote or a line break is put in
// double quotes with its quotes doubled, so that it stays one field. Any other is written
// unchanged.
QString CsvField(const QString& value);

// Appends the values to the line as CSV fields joined by commas.
void AppendCsvFields(QString& line, const QStringList& values);

// The same for the value that makes up the end of line from `start` on, in place: the value
// is looked at once, and copied only when it needs the quotes.
void QuoteCsvTail(QString& line, qsizetype start);

} // namespace tavrel::records
