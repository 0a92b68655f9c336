/*
 * Implements the report command, whose subcommands timecard and summary both run through
 * RunReport. The date range comes from --from and --to, or from --month for the summary; the scope
 * comes from --dept and repeated --id. Each person's days are then visited from the database and
 * turned into rows. Rows go through a RowSink: either tab-separated lines on standard output after
 * a heading line, or a ReportWriter file that counts as made only when it is committed after the
 * last row. Option mistakes return the usage error; database and write problems return the failure
 * status.
 */
#include "ReportCommand.h"

#include "CliContext.h"
#include "Confirmation.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "timecard/DateInput.h"
#include "timecard/ReportWriter.h"
#include "timecard/TimecardReport.h"

#include <QFileInfo>

namespace tavrel::cli {
namespace {

using timecard::ReportKind;
using timecard::ReportRow;

// Option names used both in the option lists at the end and in RunReport's reads.
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kMonth = QStringLiteral("month");
const QString kDept = QStringLiteral("dept");
const QString kId = QStringLiteral("id");
const QString kFormat = QStringLiteral("format");
const QString kOutput = QStringLiteral("output");

// Where the rows go: standard output as tab-separated lines, or a file in the chosen format.
class RowSink {
public:
    // Sinks are destroyed through unique_ptr<RowSink>, which needs the virtual destructor.
    virtual ~RowSink() = default;
    // Returning false stops the visit, because RunReport passes the result back to
    // VisitPersonDays.
    virtual bool write(const ReportRow& row) = 0;
};

class StandardOutputSink final : public RowSink {
public:
    // The heading line is written at construction. A failure there is only remembered in m_ok, so
    // every later write returns false.
    explicit StandardOutputSink(const QStringList& headings) {
        m_ok = m_output.writeLine(TabSeparated(headings));
    }
    bool write(const ReportRow& row) override {
        QStringList fields;
        for (const timecard::ReportCell& cell : row)
            fields << cell.text;
        // After one failed line no further line is tried, since && short-circuits; the first error
        // stays in the CheckedOutput for error().
        m_ok = m_ok && m_output.writeLine(TabSeparated(fields));
        return m_ok;
    }
    const QString& error() const { return m_output.error(); }

private:
    CheckedOutput m_output;
    // Starts true and is never reset once a line has failed.
    bool m_ok = true;
};

class FileSink final : public RowSink {
public:
    // Takes only the format. open must succeed before write, and RunReport keeps the file only by
    // committing the writer.
    explicit FileSink(timecard::ReportFormat format) : m_writer(format) {}
    bool open(const QString& fileName, const QStringList& headings) {
        return m_writer.open(fileName, headings);
    }
    bool write(const ReportRow& row) override { return m_writer.writeRow(row); }
    // Exposed so RunReport can commit the file and read errorString after the visit.
    timecard::ReportWriter& writer() { return m_writer; }

private:
    timecard::ReportWriter m_writer;
};

// The range of the request from its options; the refusal's exit when they do not make one.
std::optional<int> ReadRange(const ParsedOptions& options, ReportKind kind,
                             timecard::ReportRequest& request) {
    // The summary covers the whole month: from is the month's first day, and to is the first day
    // of the next month minus one day. The month's length, leap years included, therefore follows
    // by itself.
    if (kind == ReportKind::Summary) {
        const auto month = timecard::ParseMonth(options.value(kMonth));
        if (!month)
            return options.usageError(
                QStringLiteral("--month %1 is not a month YYYY-MM").arg(options.value(kMonth)));
        request.from = *month;
        request.to = month->addMonths(1).addDays(-1);
        // nullopt means the range is set and the run goes on; a value is the exit status to
        // return.
        return std::nullopt;
    }
    // --from and --to are parsed the same way through pointers into the request. The first bad one
    // ends the run with its own usage error naming that option.
    for (const auto& [option, target] : {std::pair{kFrom, &request.from}, {kTo, &request.to}}) {
        const auto day = timecard::ParseDay(options.value(option));
        if (!day)
            return options.usageError(QStringLiteral("--%1 %2 is not a date YYYY-MM-DD")
                                          .arg(option, options.value(option)));
        *target = *day;
    }
    // Equal days are allowed and give a one-day report.
    if (request.from > request.to)
        return options.usageError(QStringLiteral("--from is after --to"));
    return std::nullopt;
}

// An unknown department or person is the user's mistake and gets the usage status with the name.
// DatabaseError falls through to the generic failure. Done would also fall through, but RunReport
// calls this only when the outcome is not Done.
int ScopeRefused(const ParsedOptions& options, const timecard::ScopeResult& scope) {
    switch (scope.outcome) {
    case timecard::ScopeOutcome::UnknownDepartment:
        return options.usageError(QStringLiteral("unknown department: ") + scope.detail);
    case timecard::ScopeOutcome::UnknownPerson:
        return options.usageError(QStringLiteral("unknown person: ") + scope.detail);
    case timecard::ScopeOutcome::Done:
    case timecard::ScopeOutcome::DatabaseError:
        break;
    }
    err() << "the database cannot be read\n";
    return ExitFailure;
}

int RunReport(const ParsedOptions& options, ReportKind kind) {
    timecard::ReportRequest request;
    if (const auto refused = ReadRange(options, kind, request))
        return *refused;
    // No --format means Txt. A name that ReportFormatNamed does not know is a usage error, even
    // when there is no --output.
    const auto format = options.value(kFormat).isEmpty()
                            ? std::optional(timecard::ReportFormat::Txt)
                            : timecard::ReportFormatNamed(options.value(kFormat));
    if (!format)
        return options.usageError(QStringLiteral("--format must be txt, csv or xlsx"));
    const bool toFile = options.isSet(kOutput);
    if (options.isSet(kDept))
        request.deptid = int(options.integer(kDept));
    request.userids = options.values(kId);
    // All options are checked before the session opens, so usage errors never need the database.
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    // The scope is resolved before any file question or output, so an unknown department or person
    // leaves nothing written.
    const auto scope = timecard::LoadReportScope(session->db(), request);
    if (scope.outcome != timecard::ScopeOutcome::Done)
        return ScopeRefused(options, scope);
    const QStringList headings = timecard::Headings(kind);
    // Made absolute so the confirmation and error messages show the full path; unused when the
    // report goes to standard output.
    const QString fileName = QFileInfo(options.value(kOutput)).absoluteFilePath();
    if (toFile && !ConfirmReplacing(fileName, options.isSet(QStringLiteral("yes"))))
        return ExitUsage;
    std::unique_ptr<RowSink> sink;
    // Non-owning pointers beside the owning sink, so the error path can reach the concrete sink's
    // error text; exactly one of them is set.
    FileSink* file = nullptr;
    StandardOutputSink* standardOutput = nullptr;
    if (toFile) {
        auto opened = std::make_unique<FileSink>(*format);
        // The file is opened, and its headings written, only after replacing was confirmed.
        if (!opened->open(fileName, headings)) {
            err() << fileName << ": " << opened->writer().errorString() << "\n";
            return ExitFailure;
        }
        file = opened.get();
        sink = std::move(opened);
    } else {
        auto lines = std::make_unique<StandardOutputSink>(headings);
        standardOutput = lines.get();
        sink = std::move(lines);
    }
    QString error;
    // VisitPersonDays calls the lambda once per person with that person's days, and a false return
    // stops it. The summary writes one row per person; the timecard writes the rows TimecardRows
    // builds, starting at request.from.
    const bool done = timecard::VisitPersonDays(
        session->db(), request, scope.scope,
        [&](const timecard::ReportPerson& person, const std::vector<timecard::DayCard>& days) {
            if (kind == ReportKind::Summary)
                return sink->write(timecard::SummaryRow(person, days));
            for (const ReportRow& row : timecard::TimecardRows(person, request.from, days)) {
                if (!sink->write(row))
                    return false;
            }
            return true;
        },
        &error);
    // Success needs the visit finished and, for a file, a successful commit; standard output needs
    // no commit.
    if (done && (!file || file->writer().commit()))
        return ExitSuccess;
    // An error reported by the visit itself wins. Otherwise the sink failed, so the sink's own
    // error text is used.
    if (error.isEmpty())
        error = file ? file->writer().errorString() : standardOutput->error();
    err() << "the report could not be made: " << error << "\n";
    return ExitFailure;
}

int runTimecard(const ParsedOptions& options) {
    return RunReport(options, ReportKind::Timecard);
}

int runSummary(const ParsedOptions& options) {
    return RunReport(options, ReportKind::Summary);
}

// Options shared by both subcommands, appended after each one's range options.
QList<Option> CommonOptions() {
    return {{.name = kDept,
             .valueName = QStringLiteral("ID"),
             .description = QStringLiteral("Only the department and its sub-departments."),
             .range = kAnyInt},
            {.name = kId,
             .valueName = QStringLiteral("N"),
             .description = QStringLiteral("Only these persons; repeat for several."),
             .repeatable = true},
            {.name = kFormat,
             .valueName = QStringLiteral("txt|csv|xlsx"),
             .description = QStringLiteral("The file's format (default txt)."),
             .together = kOutput},
            {.name = kOutput,
             .valueName = QStringLiteral("FILE"),
             .description = QStringLiteral("Write the table to the file instead.")},
            ReplaceOption()};
}

// Marks the day as required for the option parser; ReadRange still checks that the text is a date.
Option DayOption(const QString& name, const QString& description) {
    return {.name = name,
            .valueName = QStringLiteral("YYYY-MM-DD"),
            .description = description,
            .required = true};
}

} // namespace

// Built once on the first call and returned by reference, so the Command lives until the program
// ends.
const Command& ReportCommand() {
    static const Command command{
        .name = QStringLiteral("report"),
        .summary = QStringLiteral("the time card and the monthly summary"),
        .subCommands = {
            {.name = QStringLiteral("timecard"),
             .summary = QStringLiteral("a line per person and day: first and last punch, "
                                       "worked, late, early, state"),
             .options = QList<Option>{DayOption(kFrom, QStringLiteral("The first day.")),
                                      DayOption(kTo, QStringLiteral("The last day."))} +
                        CommonOptions(),
             .run = runTimecard},
            {.name = QStringLiteral("summary"),
             .summary = QStringLiteral("a line per person: the month's counts of days and "
                                       "minutes"),
             .options = QList<Option>{{.name = kMonth,
                                       .valueName = QStringLiteral("YYYY-MM"),
                                       .description = QStringLiteral("The month."),
                                       .required = true}} +
                        CommonOptions(),
             .run = runSummary}}};
    return command;
}

} // namespace tavrel::cli
