#pragma once

#include "records/ExportWriter.h"

struct lxw_workbook;
struct lxw_worksheet;

namespace tavrel::records {

// A spreadsheet (.xlsx): a heading row of the field descriptions, then one record per row,
// every value a text cell so that personnel numbers keep their leading zeros. Rows go to
// disk as they are written. A sheet holds at most 1,048,576 rows; the records beyond go on to
// the next sheet, under the heading again.
class XlsxExportWriter final : public ExportWriter {
public:
    explicit XlsxExportWriter(const ExportSettings& settings);
    ~XlsxExportWriter() override;

    bool open(const QString& fileName, const QStringList& headings) override;
    bool writeRecord(const ListedRecord& record) override;
    bool finish() override;

private:
    bool startSheet();
    bool writeRow(const QStringList& values);
    void discard();

    ExportSettings m_settings;
    QString m_fileName;
    QStringList m_headings;
    // The workbook is written under a name of its own beside the target and moved over it
    // only when complete.
    QString m_partialName;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_sheetCount = 0;
    quint32 m_row = 0;
};

} // namespace tavrel::records
