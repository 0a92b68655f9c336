#pragma once

#include "Person.h"
#include "PersonChecks.h"
#include "PersonImportTable.h"
#include "app/DatabaseConnection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::personnel {

enum class ImportAction {
    Add,
    Change,
    Same, // the stored person is already as the row says: nothing to write
    Refused,
};

// Why a row is refused beyond the person checks.
enum class ImportProblem {
    None,
    Person,         // see `check`
    NumberRepeated, // an earlier row of the file has the number
    NotWholeNumber, // the group, verify mode or authority is no whole number
    DateInvalid,    // a date that is neither yyyy-mm-dd nor a spreadsheet date
};

struct ImportRow {
    int line = 0; // in the file, the heading being line 1
    ImportAction action = ImportAction::Refused;
    QString userid;
    QString name;
    ImportProblem problem = ImportProblem::None;
    PersonCheck check; // Person: the failed check
    QString detail;    // the column heading of NotWholeNumber and DateInvalid
};

struct ImportOptions {
    // Where new persons go when the file names no department for them; nothing: the
    // top-level department (DepartmentTree::defaultDepartment).
    std::optional<int> department;
    bool dryRun = false;
};

struct ImportReport {
    // Why nothing could be considered: the file, its headings or --dept. Empty when the rows
    // were looked at.
    QString error;
    // The database failed: nothing was stored (the rows show how far the import came).
    QString databaseError;
    std::vector<ImportRow> rows;
    QStringList ignoredHeadings; // headings that name no column
    bool stored = false;         // the valid rows are in the database
    int count(ImportAction action) const;
    bool ok() const { return error.isEmpty() && databaseError.isEmpty(); }
};

// Adds the rows whose number is new and changes the persons whose number is stored, with the
// editor's checks; a row that fails them is refused and reported. Every valid row is stored
// in one transaction, all or none; a dry run goes through the same steps and then takes them
// back, so that it reports exactly what the import would do (a later row sees the earlier
// ones: a card given twice is refused the second time). A row that changes nothing writes
// nothing, so that pairings made elsewhere keep their kind. Columns that are not in the file
// stay as they are when changing, and take the editor's defaults when adding.
ImportReport ImportPersons(const app::DatabaseConnection& db, const PersonTable& table,
                           const ImportOptions& options);

// The reason of a refused row in the active language; empty for the others.
QString ImportRowReason(const ImportRow& row);
// Its language key ("Message" section).
QString ImportRowKey(const ImportRow& row);

// "add", "change", "same", "refused": the word the CLI prints for an action.
QString ImportActionWord(ImportAction action);

} // namespace tavrel::personnel
