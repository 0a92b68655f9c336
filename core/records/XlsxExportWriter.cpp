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

// A terminal number as a number only when that is how it is written: a spreadsheet shows
// 7 for "007".
std::optional<double> PlainNumber(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || QString::number(number) != text)
        return std::nullopt;
    return number;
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
    return writeRow(m_headings);
}

bool XlsxExportWriter::writeRow(const QStringList& values) {
    for (qsizetype column = 0; column < values.size(); ++column) {
        if (!writeText(int(column), values[column]))
            return false;
    }
    ++m_row;
    return true;
}

bool XlsxExportWriter::writeText(int column, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const lxw_error error =
        worksheet_write_string(m_sheet, m_row, lxw_col_t(column), utf8.constData(), nullptr);
    return error == LXW_NO_ERROR || fail(LibraryError(error));
}

bool XlsxExportWriter::writeField(int column, const ListedRecord& record, ExportField field) {
    lxw_error error = LXW_NO_ERROR;
    if (field == ExportField::CheckTime && m_timeFormat && record.checkTime.isValid()) {
        const QDate date = record.checkTime.date();
        const QTime clock = record.checkTime.time();
        lxw_datetime time{date.year(),  date.month(),   date.day(),
                          clock.hour(), clock.minute(), double(clock.second())};
        error = worksheet_write_datetime(m_sheet, m_row, lxw_col_t(column), &time, m_timeFormat);
    } else if (const auto number = field == ExportField::TerminalNumber
                                       ? PlainNumber(record.sensorid)
                                       : std::nullopt) {
        error = worksheet_write_number(m_sheet, m_row, lxw_col_t(column), *number, nullptr);
    } else {
        return writeText(column, ExportFieldValue(record, m_settings, field));
    }
    return error == LXW_NO_ERROR || fail(LibraryError(error));
}

bool XlsxExportWriter::writeRecord(const ListedRecord& record) {
    if (!m_workbook)
        return fail(QStringLiteral("the workbook is not open"));
    if (m_row >= LXW_ROW_MAX && !startSheet())
        return false;
    for (std::size_t column = 0; column < m_fields.size(); ++column) {
        if (!writeField(int(column), record, m_fields[column]))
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
