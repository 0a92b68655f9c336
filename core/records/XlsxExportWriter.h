#pragma once

#include "records/ExportFields.h"
#include "records/ExportWriter.h"
#include "records/RecordTimePattern.h"
#include "records/XlsxWorkbookFile.h"

#include <optional>
#include <vector>

struct lxw_format;

namespace tavrel::records {

// A spreadsheet (.xlsx): a heading row of the field descriptions, then one record per row.
// Times are date-time cells shown in the chosen date pattern (text where a spreadsheet cannot
// show the pattern the same way), terminal numbers are numbers, and everything else is text,
// so that personnel numbers keep their leading zeros. Rows go to disk as they are written. A sheet
// holds at most 1,048,576 rows; the records beyond go on to the next sheet, under the heading
// again.
class XlsxExportWriter final : public ExportWriter {
public:
    explicit XlsxExportWriter(const ExportSettings& settings);

    bool open(const QString& fileName, const QStringList& headings) override;
    bool writeRow(const ExportRow& row) override;
    bool finish() override;

private:
    bool startSheet();
    bool writeHeadings(const QStringList& values);
    bool writeText(int column, QStringView text);
    bool writeField(int column, const ExportRow& row, ExportField field);

    ExportSettings m_settings;
    std::vector<ExportField> m_fields;
    RecordTimePattern m_timePattern;
    std::optional<QString> m_timeFormatCode;
    lxw_format* m_timeFormat = nullptr; // owned by the workbook
    QString m_text;                     // a formatted field
    QString m_fileName;
    QStringList m_headings;
    XlsxWorkbookFile m_file;
    int m_sheetCount = 0;
    quint32 m_row = 0;
};

} // namespace tavrel::records
