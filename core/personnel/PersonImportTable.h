#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavrel::personnel {

// The cells of a personnel file as read: the first row is the headings.
struct PersonTable {
    QStringList headings;
    std::vector<QStringList> rows; // without the heading row; rows may be shorter than it
    QString error;                 // why the file could not be read; empty when it was
    bool ok() const { return error.isEmpty(); }
};

// The rows of a file as a table: the first one the headings; an error for none.
PersonTable TableOfRows(std::vector<QStringList> rows);

// A CSV or spreadsheet file, chosen by its extension (.csv or .xlsx, any case).
PersonTable ReadPersonTable(const QString& fileName);

// CSV bytes: UTF-8 with or without a byte-order mark, UTF-16 with one, otherwise GBK (what
// the record export writes without the mark). Fields are separated by commas, or by
// semicolons or tabs when the heading line has no comma but one of those.
PersonTable ParseCsvTable(const QByteArray& bytes);

// The first sheet of a workbook file, text and number cells alike as text.
PersonTable ReadXlsxTable(const QString& fileName);
// A sheet's XML with the workbook's shared strings (empty when it has none).
PersonTable ParseXlsxSheet(const QByteArray& sharedStringsXml, const QByteArray& sheetXml);

// The text of CSV bytes in the code page they were written in.
QString DecodeCsvText(const QByteArray& bytes);

} // namespace tavrel::personnel
