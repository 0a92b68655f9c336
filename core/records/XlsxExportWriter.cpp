#include "records/XlsxExportWriter.h"

#include "records/ExportFields.h"
#include "records/ExportLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace tavrel::records {

namespace {

QString LibraryError(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// A terminal number as a number only when that is how it is written (digits, a minus sign
// at most, no leading zero): a spreadsheet shows 7 for "007".
std::optional<double> PlainNumber(QStringView text) {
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

XlsxExportWriter::~XlsxExportWriter() {
    discard();
}

void XlsxExportWriter::discard() {
    if (m_workbook) {
        // Closing is the only way to free a workbook; what it writes is thrown away with the
        // temporary file.
        workbook_close(m_workbook);
        m_workbook = nullptr;
    }
    m_sheet = nullptr;
    m_timeFormat = nullptr;
    if (!m_partialName.isEmpty())
        QFile::remove(m_partialName);
    m_partialName.clear();
}

bool XlsxExportWriter::open(const QString& fileName, const QStringList& headings) {
    discard();
    m_fileName = fileName;
    m_headings = headings;
    m_sheetCount = 0;
    const QFileInfo target(fileName);
    {
        // Only a free name is taken here; the library creates the file itself, with the
        // permissions any new file of the user gets.
        QTemporaryFile reserve(
            target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!reserve.open())
            return fail(reserve.errorString());
        m_partialName = reserve.fileName();
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_partialName);
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (!m_workbook)
        return fail(QStringLiteral("cannot create the workbook"));
    m_timeFormat = nullptr;
    if (m_timeFormatCode) {
        m_timeFormat = workbook_add_format(m_workbook);
        if (!m_timeFormat)
            return fail(QStringLiteral("cannot add the date format"));
        format_set_num_format(m_timeFormat, m_timeFormatCode->toUtf8().constData());
    }
    return startSheet();
}

bool XlsxExportWriter::startSheet() {
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet)
        return fail(QStringLiteral("cannot add a worksheet"));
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
    // Encoded into memory kept from cell to cell, with the closing zero the library needs.
    m_cell.resize(m_utf8.requiredSpace(text.size()) + 1);
    char* end = m_utf8.appendToBuffer(m_cell.data(), text);
    *end = '\0';
    const lxw_error error =
        worksheet_write_string(m_sheet, m_row, lxw_col_t(column), m_cell.constData(), nullptr);
    return error == LXW_NO_ERROR || fail(LibraryError(error));
}

bool XlsxExportWriter::writeField(int column, const ExportRow& row, ExportField field) {
    lxw_error error = LXW_NO_ERROR;
    const RecordTimeParts& time = row.checkTime;
    if (field == ExportField::CheckTime && m_timeFormat &&
        QDate::isValid(time.year, time.month, time.day) &&
        QTime::isValid(time.hour, time.minute, time.second)) {
        lxw_datetime cell{time.year, time.month,  time.day,
                          time.hour, time.minute, double(time.second)};
        error = worksheet_write_datetime(m_sheet, m_row, lxw_col_t(column), &cell, m_timeFormat);
    } else if (const auto number = field == ExportField::TerminalNumber ? PlainNumber(row.sensorid)
                                                                        : std::nullopt) {
        error = worksheet_write_number(m_sheet, m_row, lxw_col_t(column), *number, nullptr);
    } else {
        m_text.resize(0);
        AppendExportField(m_text, row, m_settings, m_timePattern, field);
        return writeText(column, m_text);
    }
    return error == LXW_NO_ERROR || fail(LibraryError(error));
}

bool XlsxExportWriter::writeRow(const ExportRow& row) {
    if (!m_workbook)
        return fail(QStringLiteral("the workbook is not open"));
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
    if (!m_workbook)
        return fail(QStringLiteral("the workbook is not open"));
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_timeFormat = nullptr;
    if (error != LXW_NO_ERROR) {
        discard();
        return fail(LibraryError(error));
    }
    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(m_partialName).toStdString(),
                            QFile::encodeName(m_fileName).toStdString(), renameError);
    if (renameError) {
        discard();
        return fail(QString::fromStdString(renameError.message()));
    }
    if (m_sheetCount > 1)
        qCInfo(lcExport) << m_fileName << "holds" << m_sheetCount << "worksheets";
    m_partialName.clear();
    return true;
}

} // namespace tavrel::records
