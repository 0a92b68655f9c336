#pragma once

#include "records/ExportSettings.h"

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

// The cells a file may make the reader hold, the empty ones before a cell with a value
// included. Personnel lists of the largest companies fit many times over; a file that claims
// more (a sheet of a million rows reaching far to the right takes a few kilobytes) is
// refused before it takes the memory.
inline constexpr qsizetype kMaxPersonFileCells = 4 * 1024 * 1024;
// Why such a file is refused.
QString TooManyCellsText();

// The rows of a file as a table: the first one the headings; an error for none.
PersonTable TableOfRows(std::vector<QStringList> rows);

// A CSV or spreadsheet file, chosen by its extension (.csv or .xlsx, any case); CSV text
// without a byte-order mark is read as DecodeCsvText says, with the export code page.
PersonTable ReadPersonTable(const QString& fileName, records::ExportEncoding codePage);

// CSV bytes in the code page DecodeCsvText finds. Fields are separated by commas, or by
// semicolons or tabs when the heading line has no comma but one of those. A cell that begins
// with an apostrophe loses it: the export puts one before what a spreadsheet would run as a
// formula (see records/SpreadsheetText.h).
PersonTable ParseCsvTable(const QByteArray& bytes, records::ExportEncoding codePage);

// The first sheet of a workbook file, text and number cells alike as text.
PersonTable ReadXlsxTable(const QString& fileName);
// A sheet's XML with the workbook's shared strings (empty when it has none).
PersonTable ParseXlsxSheet(const QByteArray& sharedStringsXml, const QByteArray& sheetXml);

// The text of CSV bytes: a byte-order mark (UTF-8 or UTF-16) always decides. Without one,
// the bytes are read in the export code page the program writes its files in, GBK or UTF-8,
// and in the other of the two only when they are not valid in that one: many GBK names are
// valid UTF-8 too (职员 is D6 B0 D4 B1), and many UTF-8 names valid GBK.
QString DecodeCsvText(const QByteArray& bytes, records::ExportEncoding codePage);

} // namespace tavrel::personnel
