#include "records/XlsxWorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace tavrel::records {

QString XlsxLibraryError(int error) {
    return QString::fromUtf8(lxw_strerror(lxw_error(error)));
}

XlsxWorkbookFile::~XlsxWorkbookFile() {
    discard();
}

bool XlsxWorkbookFile::fail(QString error) {
    m_error = std::move(error);
    return false;
}

void XlsxWorkbookFile::discard() {
    if (m_workbook) {
        // Closing is the only way to free a workbook; what it writes is thrown away with the
        // temporary file.
        workbook_close(m_workbook);
        m_workbook = nullptr;
    }
    m_sheet = nullptr;
    if (!m_partialName.isEmpty())
        QFile::remove(m_partialName);
    m_partialName.clear();
}

bool XlsxWorkbookFile::open(const QString& fileName) {
    discard();
    m_fileName = fileName;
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
    return m_workbook || fail(QStringLiteral("cannot create the workbook"));
}

bool XlsxWorkbookFile::addSheet() {
    if (!m_workbook)
        return fail(QStringLiteral("the workbook is not open"));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    return m_sheet || fail(QStringLiteral("cannot add a worksheet"));
}

bool XlsxWorkbookFile::writeText(quint32 row, int column, QStringView text) {
    if (!m_sheet)
        return fail(QStringLiteral("the workbook has no sheet"));
    // Encoded into memory kept from cell to cell, with the closing zero the library needs.
    m_cell.resize(m_utf8.requiredSpace(text.size()) + 1);
    char* end = m_utf8.appendToBuffer(m_cell.data(), text);
    *end = '\0';
    const lxw_error error =
        worksheet_write_string(m_sheet, row, lxw_col_t(column), m_cell.constData(), nullptr);
    return error == LXW_NO_ERROR || fail(XlsxLibraryError(error));
}

bool XlsxWorkbookFile::commit() {
    if (!m_workbook)
        return fail(QStringLiteral("the workbook is not open"));
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (error != LXW_NO_ERROR) {
        discard();
        return fail(XlsxLibraryError(error));
    }
    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(m_partialName).toStdString(),
                            QFile::encodeName(m_fileName).toStdString(), renameError);
    if (renameError) {
        discard();
        return fail(QString::fromStdString(renameError.message()));
    }
    m_partialName.clear();
    return true;
}

} // namespace tavrel::records
