/*
 * Writes persons to a CSV or XLSX file through one small interface, `TableFile`, chosen from the
 * file's extension. The department tree and terminal pairings are read first, so a database
 * failure leaves no file touched. One heading row comes first, then one row per person, each cell
 * built by `PersonCell` from the person, the tree and that person's terminals. Writing stops at
 * the first failed row, and `commit` runs only when every row was written.
 */
#include "PersonExport.h"

#include "DepartmentTree.h"
#include "PersonImportColumns.h"
#include "TerminalPairings.h"
#include "app/DatabaseQueries.h"
#include "records/CsvExportWriter.h"
#include "records/EncodedLineFile.h"
#include "records/XlsxWorkbookFile.h"

#include <QFileInfo>

namespace tavrel::personnel {
namespace {

// One file's rows of cells, whatever the format.
class TableFile {
public:
    // Calls run in order: `open` once, `writeRow` for each row, then `commit` to finish the file.
    virtual ~TableFile() = default;
    virtual bool open(const QString& fileName) = 0;
    virtual bool writeRow(const QStringList& cells) = 0;
    virtual bool commit() = 0;
    virtual QString errorString() const = 0;
};

class CsvFile final : public TableFile {
public:
    explicit CsvFile(records::ExportEncoding encoding) : m_file(encoding) {}
    bool open(const QString& fileName) override { return m_file.open(fileName); }
    // The fields are appended to the line in progress; `endLine` reports whether the line could be
    // written.
    bool writeRow(const QStringList& cells) override {
        records::AppendCsvFields(m_file.beginLine(), cells);
        return m_file.endLine();
    }
    bool commit() override { return m_file.commit(); }
    QString errorString() const override { return m_file.errorString(); }

private:
    records::EncodedLineFile m_file;
};

// Every cell is text: personnel numbers and cards are names, not quantities.
class XlsxFile final : public TableFile {
public:
    bool open(const QString& fileName) override {
        // A workbook is only usable with a sheet, so opening adds one.
        return m_file.open(fileName) && m_file.addSheet();
    }
    bool writeRow(const QStringList& cells) override {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Empty cells are left unwritten, and the cell's column is its index in the list.
            if (!cells[i].isEmpty() && !m_file.writeText(m_row, int(i), cells[i]))
                return false;
        }
        // The row advances even when every cell was empty, so rows stay one-to-one with calls.
        ++m_row;
        return true;
    }
    bool commit() override { return m_file.commit(); }
    QString errorString() const override { return m_file.errorString(); }

private:
    records::XlsxWorkbookFile m_file;
    quint32 m_row = 0;
};

} // namespace

PersonExportResult ExportPersons(const app::DatabaseConnection& db,
                                 const std::vector<Person>& persons, const QString& fileName,
                                 records::ExportEncoding encoding) {
    PersonExportResult result;
    // Compared lower-cased: "staff.CSV" gives a CSV file.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TableFile> file;
    if (suffix == QLatin1String("csv"))
        file = std::make_unique<CsvFile>(encoding);
    else if (suffix == QLatin1String("xlsx"))
        file = std::make_unique<XlsxFile>();
    // Any other extension, or none, is refused before the database is read.
    if (!file) {
        result.error = QStringLiteral("%1: not a .csv or .xlsx file").arg(fileName);
        return result;
    }
    const auto tree = LoadDepartmentTree(db);
    const auto pairings = app::ReadPairings(db);
    // Both are needed for every row, so a failure here stops the export before the file is opened.
    if (!tree || !pairings) {
        result.error = QStringLiteral("the departments or pairings cannot be read");
        return result;
    }
    const auto terminals = TerminalsByPerson(*pairings);
    const std::vector<PersonColumn>& columns = ExportedPersonColumns();
    QStringList cells;
    for (const PersonColumn column : columns)
        cells << PersonColumnHeading(column);
    // Short-circuits: a file that fails to open gets no heading, and the loop below does not run.
    bool written = file->open(fileName) && file->writeRow(cells);
    for (auto person = persons.begin(); written && person != persons.end(); ++person) {
        const auto paired = terminals.find(person->userid);
        const QStringList personTerminals =
            paired == terminals.end() ? QStringList() : paired->second;
        cells.clear();
        for (const PersonColumn column : columns)
            cells << PersonCell(*person, column, *tree, personTerminals);
        written = file->writeRow(cells);
        // Counts only rows written; the loop stops at the first failure.
        result.persons += written ? 1 : 0;
    }
    // `commit` is skipped after a failed write, so an incomplete file is never committed.
    if (!written || !file->commit())
        result.error = QStringLiteral("%1: %2").arg(fileName, file->errorString());
    return result;
}

} // namespace tavrel::personnel
