/*
 * Imports persons from a table of cells into the database within one transaction. `columnsOf` maps
 * headings to columns with the number column first; `Importer::take` then handles each non-blank
 * row. It starts from the stored person or a new one, applies the cells and checks the number and
 * repeats. It compares pairings and saves through the shared `PersonnelStatements`. A database
 * failure stops the import and rolls back, as does a dry run; otherwise the transaction commits
 * and the outcome is audited. The report functions turn each row's problem into a language key, a
 * message and an action word.
 */
#include "PersonImport.h"

#include "DepartmentTree.h"
#include "PersonImportColumns.h"
#include "PersonSearch.h"
#include "PersonStore.h"
#include "PersonnelSql.h"
#include "TerminalPairings.h"
#include "app/ActiveLanguage.h"
#include "app/AppLogging.h"
#include "app/DatabaseTransaction.h"
#include "app/QueryRows.h"
#include "audit/AuditTrail.h"

#include <QSet>
#include <algorithm>

namespace tavrel::personnel {
namespace {

struct FileColumn {
    // The cell's index within a row of the file, not its position among the recognised columns.
    qsizetype index;
    PersonColumn column;
};

bool isBlank(const QStringList& cells) {
    // Cells holding only whitespace count as empty.
    return std::all_of(cells.cbegin(), cells.cend(),
                       [](const QString& cell) { return cell.trimmed().isEmpty(); });
}

// Reads the row's cells into the person; the first cell that cannot be taken refuses it.
void applyRow(ImportRow& row, Person& person, QStringList& terminals, const QStringList& cells,
              const std::vector<FileColumn>& columns, const DepartmentTree& tree) {
    for (const FileColumn& column : columns) {
        // A row shorter than the headings reads its missing cells as empty.
        const QString cell = column.index < cells.size() ? cells[column.index] : QString();
        switch (ApplyPersonCell(person, terminals, column.column, cell, tree)) {
        case CellProblem::None:
            continue;
        case CellProblem::NotWholeNumber:
            row.problem = ImportProblem::NotWholeNumber;
            // The detail is the column heading, which the message puts in place of "%s".
            row.detail = PersonColumnHeading(column.column);
            return;
        case CellProblem::DateInvalid:
            row.problem = ImportProblem::DateInvalid;
            row.detail = PersonColumnHeading(column.column);
            return;
        case CellProblem::DepartmentUnknown:
            row.problem = ImportProblem::Person;
            // An unknown department is reported as a person check, with the trimmed cell as its
            // detail.
            row.check = {PersonProblem::DepartmentMissing, cell.trimmed()};
            return;
        }
    }
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The terminals the person is paired with, sorted; nothing on a database failure.
std::optional<QStringList> pairedTerminals(const PersonnelStatements& db, const QString& userid) {
    QSqlQuery* query = nullptr;
    if (!db.run(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = :userid"),
                {{QStringLiteral(":userid"), userid}}, &query))
        return std::nullopt;
    QStringList terminals;
    while (query->next())
        terminals << query->value(0).toString();
    // A read that stops early is treated like a failed query.
    if (!app::AllRowsRead(*query))
        return std::nullopt;
    // Sorted so the comparison in `take` ignores the order of the pairings.
    return sorted(terminals);
}

class Importer {
public:
    Importer(const app::DatabaseConnection& db, const DepartmentTree& tree,
             const ImportOptions& options, std::vector<FileColumn> columns)
        : m_statements(db.database(), true), m_tree(tree), m_options(options),
          m_columns(std::move(columns)),
          m_terminalsGiven(std::any_of(m_columns.begin(), m_columns.end(), [](FileColumn c) {
              return c.column == PersonColumn::Terminals;
          })) {}

    // Stores the row; false when the database failed and the import must stop.
    bool take(ImportRow& row, const QStringList& cells, ImportReport& report);

private:
    // Each row runs the same lookups and writes inside the import's one transaction.
    PersonnelStatements m_statements;
    const DepartmentTree& m_tree;
    const ImportOptions& m_options;
    std::vector<FileColumn> m_columns;
    bool m_terminalsGiven;
    QSet<QString> m_numbers; // those of the rows before
};

bool Importer::take(ImportRow& row, const QStringList& cells, ImportReport& report) {
    // The front column is the number, since `columnsOf` rotated it there.
    const qsizetype numberColumn = m_columns.front().index;
    row.userid = numberColumn < cells.size() ? cells[numberColumn] : QString();
    // A stored person is the starting point, so the columns the file leaves out keep their stored
    // values.
    const PersonRead stored = ReadPersonIn(m_statements, row.userid);
    if (!stored.ok) {
        report.databaseError = QStringLiteral("the personnel cannot be read");
        return false;
    }
    Person person;
    if (stored.person) {
        person = *stored.person;
    } else {
        // A new person goes into the import's department when one was given, otherwise the tree's
        // default.
        person.deptid = m_options.department ? m_options.department : m_tree.defaultDepartment();
    }
    QStringList terminals;
    applyRow(row, person, terminals, cells, m_columns, m_tree);
    row.name = person.name;
    // A number that no person can have is the row's first fault, whatever else it holds.
    Person numberOnly;
    numberOnly.userid = row.userid;
    // Empty facts mean no stored number is refused here, and the number check's problem replaces
    // any cell problem `applyRow` set.
    if (const PersonCheck number = CheckPerson(numberOnly, SaveMode::Add, {}); !number.ok()) {
        row.problem = ImportProblem::Person;
        row.check = number;
    }
    // Every number is remembered, refused rows included, so a second row with the number of a
    // refused row still reports as repeated. An empty number is never reported as repeated.
    if (!row.userid.isEmpty() && m_numbers.contains(row.userid))
        row.problem = ImportProblem::NumberRepeated;
    m_numbers.insert(row.userid);
    if (row.problem != ImportProblem::None)
        return true;
    std::optional<QStringList> newTerminals;
    if (m_terminalsGiven) {
        // A new person has no pairings yet, so the comparison is against an empty list.
        const auto paired = stored.person ? pairedTerminals(m_statements, row.userid)
                                          : std::optional<QStringList>(QStringList());
        if (!paired) {
            report.databaseError = QStringLiteral("the pairings cannot be read");
            return false;
        }
        // Pairings as they are keep how they were made.
        if (!stored.person || sorted(CanonicalTerminals(terminals)) != *paired)
            newTerminals = terminals;
    }
    // An unchanged person with unchanged pairings is reported as the same and not written.
    if (stored.person && person == *stored.person && !newTerminals) {
        row.action = ImportAction::Same;
        return true;
    }
    const SaveMode mode = stored.person ? SaveMode::Change : SaveMode::Add;
    const PersonSaveResult saved =
        SavePersonIn(m_statements, person, mode, newTerminals, TextSource::Written);
    // Only a database failure stops the import; the row carries its check, so the report still
    // says why.
    if (saved.check.problem == PersonProblem::DatabaseError) {
        report.databaseError = saved.check.detail;
        row.problem = ImportProblem::Person;
        row.check = saved.check;
        return false;
    }
    if (!saved.ok()) {
        row.problem = ImportProblem::Person;
        row.check = saved.check;
        // A refused row does not stop the import; the following rows are still taken.
        return true;
    }
    row.action = mode == SaveMode::Add ? ImportAction::Add : ImportAction::Change;
    return true;
}

// The file's columns, the number first; the headings that name none go to the report.
std::optional<std::vector<FileColumn>> columnsOf(const QStringList& headings,
                                                 ImportReport& report) {
    std::vector<FileColumn> columns;
    QSet<PersonColumn> seen;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const auto column = PersonColumnOfHeading(headings[i]);
        if (!column) {
            // Blank headings are skipped without a report entry.
            if (!headings[i].trimmed().isEmpty())
                report.ignoredHeadings << headings[i];
            continue;
        }
        if (seen.contains(*column)) {
            // A column given twice refuses the whole file, since either cell could be meant.
            report.error = QStringLiteral("the column \"%1\" is given twice").arg(headings[i]);
            return std::nullopt;
        }
        seen.insert(*column);
        columns.push_back({i, *column});
    }
    const auto number = std::find_if(columns.begin(), columns.end(), [](const FileColumn& c) {
        return c.column == PersonColumn::Number;
    });
    if (number == columns.end()) {
        report.error = QStringLiteral("the file has no \"%1\" column")
                           .arg(PersonColumnHeading(PersonColumn::Number));
        return std::nullopt;
    }
    // Moves the number column to the front and keeps the others in order: [Name@0, Number@1,
    // Card@2] becomes [Number@1, Name@0, Card@2].
    std::rotate(columns.begin(), number, number + 1);
    return columns;
}

} // namespace

int ImportReport::count(ImportAction action) const {
    // Counts report rows by action; skipped blank lines have no row.
    return int(std::count_if(rows.begin(), rows.end(),
                             [action](const ImportRow& row) { return row.action == action; }));
}

ImportReport ImportPersons(const app::DatabaseConnection& db, const PersonTable& table,
                           const ImportOptions& options) {
    ImportReport report;
    if (!table.ok()) {
        report.error = table.error;
        return report;
    }
    auto columns = columnsOf(table.headings, report);
    if (!columns)
        return report;
    // A transaction that cannot begin ends the import before any row is read.
    app::DatabaseTransaction transaction(db.database());
    if (!transaction.active()) {
        report.databaseError = db.database().lastError().text();
        return report;
    }
    // The departments as the transaction sees them; each row holds the department it puts
    // its person into (see SavePersonIn), and --dept's is held from here on.
    const auto tree = LoadDepartmentTree(db);
    QSqlError error;
    const auto chosen = options.department
                            ? HoldDepartment(db.database(), *options.department, &error)
                            : std::optional<bool>(true);
    if (!tree || !chosen) {
        report.databaseError = QStringLiteral("the departments cannot be read");
        return report;
    }
    if (!*chosen) {
        // A department that is not there refuses the whole import, with its number in the message.
        report.error = PersonProblemText(
            {PersonProblem::DepartmentMissing, QString::number(*options.department)});
        return report;
    }
    Importer importer(db, *tree, options, std::move(*columns));
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        // Blank rows get no report row but still advance `i`, so line numbers keep matching the
        // file.
        if (isBlank(table.rows[i]))
            continue;
        ImportRow& row = report.rows.emplace_back();
        row.line = int(i) + 2;
        // Stops at the first database failure; the rows before it are in the report but the
        // transaction is rolled back.
        if (!importer.take(row, table.rows[i], report))
            break;
    }
    // A dry run gives the full report but stores nothing and writes no audit entry.
    if (!report.databaseError.isEmpty() || options.dryRun) {
        transaction.rollback();
        return report;
    }
    report.stored = transaction.commit();
    if (!report.stored)
        report.databaseError = db.database().lastError().text();
    // Audited only when a commit was tried; the counts cover every row taken, whether the commit
    // held or not.
    audit::AppendAudit(db,
                       QStringLiteral("person import: %1 added, %2 changed, %3 refused")
                           .arg(report.count(ImportAction::Add))
                           .arg(report.count(ImportAction::Change))
                           .arg(report.count(ImportAction::Refused)),
                       {}, audit::ResultText(report.stored, report.databaseError));
    if (!report.ok())
        qCWarning(app::lcApp) << "persons not imported:" << report.databaseError;
    return report;
}

QString ImportRowKey(const ImportRow& row) {
    switch (row.problem) {
    case ImportProblem::None:
        return {};
    case ImportProblem::Person:
        // A person problem uses the key of its check, so both paths share one set of messages.
        return PersonProblemKey(row.check.problem);
    case ImportProblem::NumberRepeated:
        return QStringLiteral("PersonImportRepeated");
    case ImportProblem::NotWholeNumber:
        return QStringLiteral("PersonImportNotNumber");
    case ImportProblem::DateInvalid:
        return QStringLiteral("PersonImportDate");
    }
    return {};
}

QString ImportRowReason(const ImportRow& row) {
    const auto text = [&](const char* defaultText) {
        // Looked up in the "Message" section with the built-in text as fallback; "%s" becomes the
        // row's detail, the column heading for cell problems.
        return app::LangText(QStringLiteral("Message"), ImportRowKey(row),
                             QString::fromUtf8(defaultText))
            .replace(QStringLiteral("%s"), row.detail);
    };
    switch (row.problem) {
    case ImportProblem::None:
        return {};
    case ImportProblem::Person:
        return PersonProblemText(row.check);
    case ImportProblem::NumberRepeated:
        return text("文件中前面已有此人员编号！");
    case ImportProblem::NotWholeNumber:
        return text("%s必须是整数！");
    case ImportProblem::DateInvalid:
        return text("%s不是有效的日期！");
    }
    return {};
}

// Fixed words, not taken from the language files.
QString ImportActionWord(ImportAction action) {
    switch (action) {
    case ImportAction::Add:
        return QStringLiteral("add");
    case ImportAction::Change:
        return QStringLiteral("change");
    case ImportAction::Same:
        return QStringLiteral("same");
    case ImportAction::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

} // namespace tavrel::personnel
