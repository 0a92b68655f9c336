#pragma once

#include "records/XlsxWorkbookFile.h"
#include "timecard/ReportRows.h"

#include <QSaveFile>
#include <memory>
#include <optional>

struct lxw_format;

namespace tavrel::timecard {

enum class ReportFormat { Txt, Csv, Xlsx };

// The format a name says: "txt", "csv" or "xlsx" (the option's word, a file's suffix);
// nothing for another.
std::optional<ReportFormat> ReportFormatNamed(const QString& name);

// A report's table into a file: tab-separated text, CSV (both UTF-8) or a spreadsheet with
// typed cells. The file takes the place of one of the same name only on commit(), complete.
class ReportWriter {
public:
    explicit ReportWriter(ReportFormat format) : m_format(format) {}
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    bool open(const QString& fileName, const QStringList& headings);
    bool writeRow(const ReportRow& row);
    bool commit();
    QString errorString() const { return m_error; }

private:
    bool writeLine(const QStringList& fields);
    bool writeCell(int column, const ReportCell& cell);
    bool fail(const QString& error);

    ReportFormat m_format;
    std::unique_ptr<QSaveFile> m_text;
    records::XlsxWorkbookFile m_xlsx;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_clockFormat = nullptr;
    lxw_format* m_durationFormat = nullptr;
    quint32 m_row = 0;
    QString m_error;
};

} // namespace tavrel::timecard
