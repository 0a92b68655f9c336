#pragma once

#include "records/EncodedLineFile.h"
#include "records/ExportFields.h"
#include "records/ExportWriter.h"

#include <vector>

namespace tavrel::records {

// A text file: one line per record, the fields joined by the chosen separator written the
// chosen number of times, no heading and no quoting; a field a spreadsheet would run as a
// formula gets the apostrophe of SpreadsheetText.h.
class TextExportWriter final : public ExportWriter {
public:
    explicit TextExportWriter(const ExportSettings& settings);

    bool open(const QString& fileName, const QStringList& headings) override;
    bool writeRow(const ExportRow& row) override;
    bool finish() override;

private:
    ExportSettings m_settings;
    std::vector<ExportField> m_fields;
    RecordTimePattern m_datePattern;
    QString m_separator;
    EncodedLineFile m_file;
};

} // namespace tavrel::records
