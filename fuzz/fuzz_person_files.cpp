// What an HR system's personnel file may hold: CSV text in any code page (read with either
// export code page), a spreadsheet's sheet and shared strings, or a whole workbook. None may
// crash, read outside its input or take memory beyond the cells it holds; a CSV table written
// out again reads back with the same shape, and every cell can be put into a person.
#include "personnel/DepartmentTree.h"
#include "personnel/PersonImportColumns.h"
#include "personnel/PersonImportTable.h"
#include "records/CsvExportWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tavrel::personnel;
using tavrel::records::ExportEncoding;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

QByteArray csvText(const PersonTable& table) {
    QString text;
    const auto line = [&](const QStringList& cells) {
        QStringList fields;
        for (const QString& cell : cells)
            fields << tavrel::records::CsvField(cell);
        text += fields.join(u',') + u'\n';
    };
    line(table.headings);
    for (const QStringList& row : table.rows)
        line(row);
    return "\xEF\xBB\xBF" + text.toUtf8();
}

void checkCsv(const QByteArray& bytes, ExportEncoding codePage) {
    const PersonTable table = ParseCsvTable(bytes, codePage);
    check(table.ok() == !table.headings.isEmpty());
    if (!table.ok() || table.headings.size() < 2)
        return; // a single heading may itself hold what reads as a separator
    const PersonTable again = ParseCsvTable(csvText(table), codePage);
    check(again.ok() && again.headings.size() == table.headings.size());
    check(again.rows.size() == table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        check(again.rows[i].size() == table.rows[i].size());
}

void checkCells(const PersonTable& table) {
    static const DepartmentTree tree(
        {{1, QStringLiteral("A"), 0, 0}, {2, QStringLiteral("B"), 1, 1}});
    for (const QStringList& row : table.rows) {
        Person person;
        QStringList terminals;
        for (qsizetype i = 0; i < row.size() && i < table.headings.size(); ++i) {
            if (const auto column = PersonColumnOfHeading(table.headings[i]))
                ApplyPersonCell(person, terminals, *column, row[i], tree);
        }
    }
}

void checkSheet(const QByteArray& bytes) {
    const qsizetype split = bytes.indexOf('\0');
    const PersonTable table = split < 0 ? ParseXlsxSheet({}, bytes)
                                        : ParseXlsxSheet(bytes.first(split), bytes.mid(split + 1));
    qsizetype cells = 0;
    for (const QStringList& row : table.rows) {
        check(row.size() <= 1024);
        cells += row.size();
    }
    check(cells <= kMaxPersonFileCells);
    checkCells(table);
}

void checkWorkbook(const QByteArray& bytes) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
    checkCells(ReadXlsxTable(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const ExportEncoding codePage =
        data[0] / 3 % 2 == 0 ? ExportEncoding::Gbk : ExportEncoding::Utf8WithBom;
    switch (data[0] % 3) {
    case 0:
        checkCsv(bytes, codePage);
        checkCells(ParseCsvTable(bytes, codePage));
        break;
    case 1:
        checkSheet(bytes);
        break;
    default:
        checkWorkbook(bytes);
        break;
    }
    return 0;
}
