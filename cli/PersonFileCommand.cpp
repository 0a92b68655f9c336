/*
 * Defines the person file commands import and export, each taking one FILE argument that must end
 * in .csv or .xlsx. Import opens a session, reads the file's table in the export encoding set for
 * the session's folder, and hands it to ImportPersons along with the dry-run and department
 * options. It prints each row's outcome on standard output, and ignored columns and totals on
 * standard error. Export selects persons the way the list command does. It asks before replacing
 * an existing file unless the yes flag is set, then writes the persons with ExportPersons in the
 * same encoding.
 */
#include "Confirmation.h"
#include "ExitCode.h"
#include "PersonCommand.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "personnel/PersonExport.h"
#include "personnel/PersonImport.h"
#include "records/ExportEncodingSetting.h"

#include <QFileInfo>
#include <QTextStream>

namespace tavrel::cli {
namespace {

using personnel::ImportAction;

// Option names shared by the import command's option list and runImport's lookups, so a rename
// must reach both.
const QString kDept = QStringLiteral("dept");
const QString kDryRun = QStringLiteral("dry-run");

// Only the suffix decides, lower-cased first, so "a.CSV" passes. A name without a dot has an empty
// suffix and fails. The file is not opened or checked here.
bool isPersonFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx");
}

// LINE, add|change|same|refused, number, name, and the reason of a refusal, tab-separated.
QString rowLine(const personnel::ImportRow& row) {
    // The reason is appended only for refusals, so refused lines have five fields and the others
    // four.
    QStringList fields{QString::number(row.line), personnel::ImportActionWord(row.action),
                       row.userid, row.name};
    if (row.action == ImportAction::Refused)
        fields << personnel::ImportRowReason(row);
    return TabSeparated(fields);
}

// The order of steps matters: ignored headings are reported first, and a whole-file error stops
// before any row is printed. Row lines are printed even when storing then fails, so the user still
// sees every row's verdict.
int runImport(const ParsedOptions& options) {
    const QString fileName = options.argument();
    if (!isPersonFile(fileName))
        return options.usageError(QStringLiteral("%1 is not a .csv or .xlsx file").arg(fileName));
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    personnel::ImportOptions importOptions;
    importOptions.dryRun = options.isSet(kDryRun);
    // Without --dept the department keeps the value ImportOptions starts with.
    if (options.isSet(kDept))
        importOptions.department = int(options.integer(kDept));
    // Import and export both take the encoding from the same folder setting, so a .csv uses one
    // code page in both directions.
    const auto report = personnel::ImportPersons(
        session->db(),
        personnel::ReadPersonTable(fileName, records::LoadExportEncoding(session->context->folder)),
        importOptions);
    for (const QString& heading : report.ignoredHeadings)
        err() << "column \"" << heading << "\" ignored\n";
    if (!report.error.isEmpty()) {
        err() << report.error << "\n";
        return ExitFailure;
    }
    for (const personnel::ImportRow& row : report.rows)
        out() << rowLine(row) << "\n";
    // A database error means none of the valid rows were stored, which matches the all-or-none
    // promise in the summary.
    if (!report.databaseError.isEmpty()) {
        err() << "nothing was stored: " << report.databaseError << "\n";
        return ExitFailure;
    }
    // Totals go to standard error so standard output holds only row lines. For example, 3 added, 1
    // changed, 0 unchanged and 2 refused ends with failure because refused is 2.
    const int refused = report.count(ImportAction::Refused);
    err() << report.count(ImportAction::Add) << " added, " << report.count(ImportAction::Change)
          << " changed, " << report.count(ImportAction::Same) << " unchanged, " << refused
          << " refused" << (importOptions.dryRun ? "; dry run: nothing was stored" : "") << "\n";
    // A dry run that has refused rows still fails, so a file can be checked without storing
    // anything.
    return refused > 0 ? ExitFailure : ExitSuccess;
}

int runExport(const ParsedOptions& options) {
    const QString fileName = options.argument();
    if (!isPersonFile(fileName))
        return options.usageError(QStringLiteral("%1 is not a .csv or .xlsx file").arg(fileName));
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    // A null selection ends with failure before any file is touched.
    const auto persons = SearchedPersons(options, *session);
    if (!persons)
        return ExitFailure;
    // A declined replacement returns the usage status, not failure. The question comes after the
    // search, so a bad filter is reported before anything is asked.
    if (!ConfirmReplacing(fileName, options.isSet(QStringLiteral("yes"))))
        return ExitUsage;
    const auto result = personnel::ExportPersons(
        session->db(), *persons, fileName, records::LoadExportEncoding(session->context->folder));
    if (!result.ok()) {
        err() << result.error << "\n";
        return ExitFailure;
    }
    // result.persons is the number of persons written.
    out() << result.persons << " persons written to " << fileName << "\n";
    return ExitSuccess;
}

const QString kFileDescription =
    QStringLiteral("A .csv file (with a byte-order mark, or in the export code page) or an "
                   ".xlsx workbook.");

} // namespace

// The summary is the help text. Its promises, a failing exit on refusal and all-or-none storing,
// are kept by runImport and the import report.
Command PersonImportCommand() {
    return {.name = QStringLiteral("import"),
            .summary = QStringLiteral(
                "add or change the persons of a file, columns named by their headings (the "
                "program's captions in any of its languages, or number, name, card, department "
                "path, group, verify mode, authority, phone, ...); "
                "prints LINE, add|change|same|refused, number, name and the reason of a refusal; "
                "the valid rows are stored all or none; exit status 1 when a row is refused "
                "or nothing could be stored"),
            .options = {{.name = kDept,
                         .valueName = QStringLiteral("ID"),
                         .description = QStringLiteral("Department of new persons whose row "
                                                       "names none (default: the top-level "
                                                       "department, \"总公司\" in a new "
                                                       "database)."),
                         .range = kAnyInt},
                        {.name = kDryRun,
                         .description = QStringLiteral("Only show what would be done; store "
                                                       "nothing.")}},
            .run = runImport,
            .argument = QStringLiteral("FILE"),
            .argumentDescription = kFileDescription};
}

// Reuses the list command's search options and adds ReplaceOption; runExport reads the yes flag
// for ConfirmReplacing.
Command PersonExportCommand() {
    return {.name = QStringLiteral("export"),
            .summary = QStringLiteral("write persons to a file under the captions of the "
                                      "active language, which import reads (all of them, or "
                                      "those chosen as by list); an existing file is replaced "
                                      "only when confirmed or with --yes"),
            .options = PersonSearchOptions() << ReplaceOption(),
            .run = runExport,
            .argument = QStringLiteral("FILE"),
            .argumentDescription = kFileDescription};
}

} // namespace tavrel::cli
