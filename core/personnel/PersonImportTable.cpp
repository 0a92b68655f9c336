/*
 * Reads a personnel file chosen by its extension. A .xlsx file goes to ReadXlsxTable, and a .csv
 * file is size-checked, read whole and handed to ParseCsvTable. Either way TableOfRows splits off
 * the heading row.
 */
#include "PersonImportTable.h"

#include <QFile>
#include <QFileInfo>

namespace tavrel::personnel {

namespace {

// Larger files are no personnel lists; reading them whole would only take the memory.
constexpr qint64 kMaxCsvBytes = 256 * 1024 * 1024;

} // namespace

// Reports the limit itself, so the message stays in step with the constant.
QString TooManyCellsText() {
    return QStringLiteral("the file has more than %1 cells").arg(kMaxPersonFileCells);
}

PersonTable TableOfRows(std::vector<QStringList> rows) {
    PersonTable table;
    // A file with no records at all, not even a heading line, is refused here.
    if (rows.empty()) {
        table.error = QStringLiteral("the file is empty");
        return table;
    }
    table.headings = rows.front();
    rows.erase(rows.begin());
    table.rows = std::move(rows);
    return table;
}

PersonTable ReadPersonTable(const QString& fileName, records::ExportEncoding codePage) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return ReadXlsxTable(fileName);
    PersonTable table;
    if (suffix != QLatin1String("csv")) {
        table.error = QStringLiteral("%1: not a .csv or .xlsx file").arg(fileName);
        return table;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return table;
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxCsvBytes) {
        table.error = QStringLiteral("%1: too large").arg(fileName);
        return table;
    }
    table = ParseCsvTable(file.readAll(), codePage);
    // Parse errors carry no file name yet, so it is added here, as ReadXlsxTable does for
    // workbooks.
    if (!table.ok())
        table.error = QStringLiteral("%1: %2").arg(fileName, table.error);
    return table;
}

} // namespace tavrel::personnel
