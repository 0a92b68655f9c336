#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

struct lxw_workbook;
struct lxw_worksheet;

namespace tavrel::records {

// A spreadsheet file being written: the workbook goes under a name of its own beside the
// target and is moved over it only by commit(), so that an earlier file of that name stays
// as it was until the new one is complete. Rows go to disk as they are written (the library's
// constant memory mode: each sheet is written from top to bottom).
class XlsxWorkbookFile {
public:
    XlsxWorkbookFile() = default;
    ~XlsxWorkbookFile();
    XlsxWorkbookFile(const XlsxWorkbookFile&) = delete;
    XlsxWorkbookFile& operator=(const XlsxWorkbookFile&) = delete;

    bool open(const QString& fileName);
    // Null until open() has succeeded.
    lxw_workbook* workbook() const { return m_workbook; }
    // A new sheet at the end, made the one that writeText() writes to.
    bool addSheet();
    lxw_worksheet* sheet() const { return m_sheet; }
    bool writeText(quint32 row, int column, QStringView text);
    // Completes the workbook and puts it in place of the target.
    bool commit();
    // Drops what was written; the target stays as it was.
    void discard();

    QString errorString() const { return m_error; }

private:
    bool fail(QString error);

    QStringEncoder m_utf8{QStringEncoder::Utf8};
    QByteArray m_cell; // the text of a cell as the library takes it
    QString m_fileName;
    QString m_partialName;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QString m_error;
};

// The library's message for one of its error codes.
QString XlsxLibraryError(int error);

} // namespace tavrel::records
