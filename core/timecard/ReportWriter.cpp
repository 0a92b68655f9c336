/*
 * Writes a report table in one of two ways. Text goes out as UTF-8 lines, tab-separated or CSV,
 * through a QSaveFile; a spreadsheet goes out as typed cells of one worksheet through the workbook
 * wrapper. Calls go open, then writeRow for each line, then commit. open writes the headings
 * first. The first failure stores its message in m_error through fail(), and the caller reads it
 * via errorString(). m_format chooses the path inside every method.
 */
#include "timecard/ReportWriter.h"

#include "records/CsvExportWriter.h"

#include <xlsxwriter.h>

namespace tavrel::timecard {

namespace {

// Spreadsheet times are fractions of a day, so second counts are divided by this.
constexpr double kSecondsPerDayReal = 86400.0;

// Returns null when the workbook cannot add a format, which open checks for all three.
lxw_format* NumberFormat(lxw_workbook* workbook, const char* code) {
    lxw_format* format = workbook_add_format(workbook);
    if (format)
        format_set_num_format(format, code);
    return format;
}

// A field of the text form on one line: what would break the line or the columns goes as a
// blank.
QString TextField(QString field) {
    for (QChar& c : field) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return field;
}

} // namespace

// Always returns false, so callers can write `return ok || fail(...)` and keep the message.
bool ReportWriter::fail(const QString& error) {
    m_error = error;
    return false;
}

std::optional<ReportFormat> ReportFormatNamed(const QString& name) {
    if (name == QLatin1String("txt"))
        return ReportFormat::Txt;
    if (name == QLatin1String("csv"))
        return ReportFormat::Csv;
    if (name == QLatin1String("xlsx"))
        return ReportFormat::Xlsx;
    return std::nullopt;
}

bool ReportWriter::open(const QString& fileName, const QStringList& headings) {
    if (m_format == ReportFormat::Xlsx) {
        if (!m_xlsx.open(fileName) || !m_xlsx.addSheet())
            return fail(m_xlsx.errorString());
        // For a spreadsheet the headings take row 0 and the lines start at row 1.
        m_dateFormat = NumberFormat(m_xlsx.workbook(), "yyyy-mm-dd");
        m_clockFormat = NumberFormat(m_xlsx.workbook(), "hh:mm:ss");
        m_durationFormat = NumberFormat(m_xlsx.workbook(), "[h]:mm");
        if (!m_dateFormat || !m_clockFormat || !m_durationFormat)
            return fail(QStringLiteral("cannot add the cell formats"));
        for (int column = 0; column < headings.size(); ++column) {
            if (!m_xlsx.writeText(0, column, headings[column]))
                return fail(m_xlsx.errorString());
        }
        m_row = 1;
        return true;
    }
    // The text file is created only here, so writeLine and commit depend on open having run for
    // the text formats.
    m_text = std::make_unique<QSaveFile>(fileName);
    if (!m_text->open(QIODevice::WriteOnly))
        return fail(m_text->errorString());
    return writeLine(headings);
}

bool ReportWriter::writeLine(const QStringList& fields) {
    QString line;
    if (m_format == ReportFormat::Csv) {
        records::AppendCsvFields(line, fields);
    } else {
        QStringList cleaned;
        for (const QString& field : fields)
            cleaned << TextField(field);
        // Fields "a\tb" and "c" become the line "a b\tc", so a field never adds a column.
        line = cleaned.join(u'\t');
    }
    line += u'\n';
    const QByteArray bytes = line.toUtf8();
    if (m_text->write(bytes) != bytes.size())
        return fail(m_text->errorString());
    return true;
}

bool ReportWriter::writeCell(int column, const ReportCell& cell) {
    // An empty cell is skipped, leaving the spreadsheet cell blank rather than holding an empty
    // string or a zero.
    if (cell.text.isEmpty())
        return true;
    lxw_worksheet* sheet = m_xlsx.sheet();
    const auto col = lxw_col_t(column);
    lxw_error error = LXW_NO_ERROR;
    switch (cell.kind) {
    case CellKind::Text:
        return m_xlsx.writeText(m_row, column, cell.text) || fail(m_xlsx.errorString());
    case CellKind::Date: {
        // The date is written with a zero time, so the yyyy-mm-dd format shows the date alone.
        lxw_datetime date{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
        error = worksheet_write_datetime(sheet, m_row, col, &date, m_dateFormat);
        break;
    }
    case CellKind::Clock:
        // 8:30 (30600 s) becomes about 0.354, which hh:mm:ss shows as 08:30:00; the [h]:mm format
        // used for durations keeps counting hours past 24.
        error = worksheet_write_number(sheet, m_row, col, cell.value / kSecondsPerDayReal,
                                       m_clockFormat);
        break;
    case CellKind::Duration:
        error = worksheet_write_number(sheet, m_row, col, cell.value / kSecondsPerDayReal,
                                       m_durationFormat);
        break;
    case CellKind::Number:
        error = worksheet_write_number(sheet, m_row, col, cell.value, nullptr);
        break;
    }
    return error == LXW_NO_ERROR || fail(records::XlsxLibraryError(error));
}

bool ReportWriter::writeRow(const ReportRow& row) {
    // The text formats take only each cell's text; the cell kinds matter only for the spreadsheet.
    if (m_format != ReportFormat::Xlsx) {
        QStringList fields;
        for (const ReportCell& cell : row)
            fields << cell.text;
        return writeLine(fields);
    }
    for (int column = 0; column < row.size(); ++column) {
        if (!writeCell(column, row[column]))
            return false;
    }
    // The row advances only when every cell of the line succeeded.
    ++m_row;
    return true;
}

bool ReportWriter::commit() {
    if (m_format == ReportFormat::Xlsx)
        return m_xlsx.commit() || fail(m_xlsx.errorString());
    return m_text->commit() || fail(m_text->errorString());
}

} // namespace tavrel::timecard
