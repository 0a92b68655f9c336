/*
 * Writes export rows into an .xlsx workbook held by an XlsxWorkbookFile. open() starts the file,
 * adds a date-time cell format when the date pattern has a spreadsheet format code, and starts the
 * first sheet with its heading row. writeRow() then fills one cell per field of m_fields, in that
 * order, and starts a new sheet once the current one is full. finish() commits the file. m_row is
 * the next row of the current sheet and is shared by every cell write.
 */
#include "records/XlsxExportWriter.h"

#include "records/ExportFields.h"
#include "records/ExportLogging.h"

#include <xlsxwriter.h>

namespace tavrel::records {

namespace {

// A terminal number as a number only when that is how it is written (digits, a minus sign
// at most, no leading zero): a spreadsheet shows 7 for "007".
std::optional<double> PlainNumber(QStringView text) {
    // first skips a leading minus sign. For example, "42" gives 42 and "-7" gives -7, while "007",
    // "-" and "" stay text; digit strings too long for an int fail toInt and stay text as well.
    const qsizetype first = text.startsWith(u'-') ? 1 : 0;
    if (text.size() == first || (text[first] == u'0' && text.size() > 1))
        return std::nullopt;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

XlsxExportWriter::XlsxExportWriter(const ExportSettings& settings)
    : m_settings(settings), m_fields(CheckedExportFields(settings.fieldMask)),
      m_timePattern(settings.datePattern), m_timeFormatCode(m_timePattern.spreadsheetFormat()) {}

bool XlsxExportWriter::open(const QString& fileName, const QStringList& headings) {
    // Cleared before m_file.open(), which discards any earlier workbook together with the formats
    // it owned.
    m_timeFormat = nullptr;
    m_fileName = fileName;
    m_headings = headings;
    m_sheetCount = 0;
    if (!m_file.open(fileName))
        return fail(m_file.errorString());
    if (m_timeFormatCode) {
        m_timeFormat = workbook_add_format(m_file.workbook());
        if (!m_timeFormat)
            return fail(QStringLiteral("cannot add the date format"));
        format_set_num_format(m_timeFormat, m_timeFormatCode->toUtf8().constData());
    }
    return startSheet();
}

bool XlsxExportWriter::startSheet() {
    if (!m_file.addSheet())
        return fail(m_file.errorString());
    ++m_sheetCount;
    m_row = 0;
    return writeHeadings(m_headings);
}

bool XlsxExportWriter::writeHeadings(const QStringList& values) {
    for (qsizetype column = 0; column < values.size(); ++column) {
        if (!writeText(int(column), values[column]))
            return false;
    }
    ++m_row;
    return true;
}

bool XlsxExportWriter::writeText(int column, QStringView text) {
    return m_file.writeText(m_row, column, text) || fail(m_file.errorString());
}

bool XlsxExportWriter::writeField(int column, const ExportRow& row, ExportField field) {
    lxw_error error = LXW_NO_ERROR;
    const RecordTimeParts& time = row.checkTime;
    // A time becomes a date-time cell only when a format exists and its parts make a real date and
    // time. For fields other than the terminal number the next branch's initializer yields
    // nothing, so they, like a failed time or number, get the text AppendExportField formats.
    if (field == ExportField::CheckTime && m_timeFormat &&
        QDate::isValid(time.year, time.month, time.day) &&
        QTime::isValid(time.hour, time.minute, time.second)) {
        lxw_datetime cell{time.year, time.month,  time.day,
                          time.hour, time.minute, double(time.second)};
        error =
            worksheet_write_datetime(m_file.sheet(), m_row, lxw_col_t(column), &cell, m_timeFormat);
    } else if (const auto number = field == ExportField::TerminalNumber ? PlainNumber(row.sensorid)
                                                                        : std::nullopt) {
        error = worksheet_write_number(m_file.sheet(), m_row, lxw_col_t(column), *number, nullptr);
    } else {
        m_text.resize(0);
        AppendExportField(m_text, row, m_settings, m_timePattern, field);
        return writeText(column, m_text);
    }
    return error == LXW_NO_ERROR || fail(XlsxLibraryError(error));
}

bool XlsxExportWriter::writeRow(const ExportRow& row) {
    if (!m_file.workbook())
        return fail(QStringLiteral("the workbook is not open"));
    // Rows run from 0 to LXW_ROW_MAX - 1. A full sheet gets a successor whose heading row takes
    // row 0, so the next record lands on row 1.
    if (m_row >= LXW_ROW_MAX && !startSheet())
        return false;
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        if (!writeField(int(column), row, m_fields[column]))
            return false;
    }
    ++m_row;
    return true;
}

bool XlsxExportWriter::finish() {
    // commit() closes the workbook, which frees the format, so the pointer is dropped first.
    m_timeFormat = nullptr;
    if (!m_file.commit())
        return fail(m_file.errorString());
    if (m_sheetCount > 1)
        qCInfo(lcExport) << m_fileName << "holds" << m_sheetCount << "worksheets";
    return true;
}

} // namespace tavrel::records
