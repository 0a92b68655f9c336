/*
 * Implements the `shift` command: adding, changing, deleting, listing, assigning and unassigning
 * the shifts of the time card database. Each run opens a CLI session, with the lock flag set for
 * every sub-command but list, and calls one timecard store function. A refused store result
 * becomes an exit through StoreRefused with the noun "shift". Add and change both lay the given
 * options over a Shift through ApplyOptions. On success they print that shift as one tab-separated
 * line in the same columns that list prints. The command table is built once, on the first call to
 * ShiftCommand.
 */
#include "ShiftCommand.h"

#include "CliContext.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "TimecardRefusal.h"
#include "personnel/DepartmentTree.h"
#include "timecard/ShiftStore.h"

namespace tavrel::cli {
namespace {

using timecard::Shift;

// Option names, shared by the option tables below and by the value lookups in the run functions,
// so the two cannot drift apart.
const QString kName = QStringLiteral("name");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kLateGrace = QStringLiteral("late-grace");
const QString kEarlyGrace = QStringLiteral("early-grace");
const QString kDays = QStringLiteral("days");
const QString kDept = QStringLiteral("dept");
const QString kId = QStringLiteral("id");
// The noun StoreRefused puts into its messages.
const QString kWhat = QStringLiteral("shift");

// Both grace options declare this range, so their values stay between 0 and
// timecard::kMaxGraceMinutes.
constexpr IntegerRange kGraceRange{0, timecard::kMaxGraceMinutes};

// Each character of WorkDaysText becomes one comma-separated item; a text "135" is written
// "1,3,5", the form --days accepts.
QString DaysText(timecard::WorkDays days) {
    QStringList list;
    for (const QChar day : timecard::WorkDaysText(days))
        list << QString(day);
    return list.join(u',');
}

// The columns match the header runList prints: name, start, end, late_grace, early_grace, days.
QString ShiftLine(const Shift& shift) {
    return TabSeparated({shift.name, timecard::ClockText(shift.start),
                         timecard::ClockText(shift.end), QString::number(shift.lateGrace),
                         QString::number(shift.earlyGrace), DaysText(shift.workDays)});
}

// The options given laid over `shift`; the refusal's exit when one of them is not valid.
std::optional<int> ApplyOptions(const ParsedOptions& options, Shift& shift) {
    // --name is required, so it is always present here. A blank name, one longer than
    // kMaxShiftName, or one holding a tab or line break is refused before anything is stored.
    const QString name = options.value(kName);
    if (name.trimmed().isEmpty() || name.size() > timecard::kMaxShiftName || name.contains(u'\t') ||
        name.contains(u'\n') || name.contains(u'\r'))
        return options.usageError(QStringLiteral("--name must be 1 to %1 characters without "
                                                 "tabs or line breaks")
                                      .arg(timecard::kMaxShiftName));
    shift.name = name;
    // Start and end share one parse through a pointer to the Shift member. An option not given
    // leaves the field as it was: the stored time for change, the Shift default for add.
    for (const auto& [option, field] : {std::pair{kStart, &Shift::start}, {kEnd, &Shift::end}}) {
        if (!options.isSet(option))
            continue;
        const auto minutes = timecard::ParseClock(options.value(option));
        // ParseClock returns nothing for text that is not a valid HH:MM clock time, and the whole
        // command is then refused.
        if (!minutes)
            return options.usageError(QStringLiteral("--%1 %2 is not a time HH:MM (00:00 to 23:59)")
                                          .arg(option, options.value(option)));
        shift.*field = *minutes;
    }
    if (options.isSet(kLateGrace))
        shift.lateGrace = int(options.integer(kLateGrace));
    if (options.isSet(kEarlyGrace))
        shift.earlyGrace = int(options.integer(kEarlyGrace));
    if (options.isSet(kDays)) {
        // Days not given keep the shift's current set; an unparsable text refuses the command
        // rather than clearing the days.
        const auto days = timecard::ParseWorkDays(options.value(kDays));
        if (!days)
            return options.usageError(QStringLiteral("--days %1 is not a range 1-5 or a list "
                                                     "1,3,5 of weekdays 1 (Monday) to 7 (Sunday)")
                                          .arg(options.value(kDays)));
        shift.workDays = *days;
    }
    // Every given option was valid and has been applied; the caller goes on to store the shift.
    return std::nullopt;
}

// On success the shift is printed as it was handed to the store, not read back from the database.
int Finish(const ParsedOptions& options, const timecard::StoreResult& result, const Shift& shift) {
    if (!result.ok())
        return StoreRefused(options, result, kWhat);
    out() << ShiftLine(shift) << "\n";
    return ExitSuccess;
}

// The options are checked before the session is opened, so invalid input never opens the database.
// Options not given keep Shift's default values.
int runAdd(const ParsedOptions& options) {
    Shift shift;
    if (const auto refused = ApplyOptions(options, shift))
        return *refused;
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    return Finish(options, timecard::AddShift(session->db(), shift), shift);
}

// Unlike add, the session comes first, because ApplyOptions needs the stored shift to lay the
// options over.
int runChange(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const auto shifts = timecard::LoadShifts(session->db());
    if (!shifts)
        return ExitFailure;
    auto shift = timecard::FindShift(*shifts, options.value(kName));
    // A missing shift is reported through StoreRefused with a NotFound result built here, so it
    // reads like the store's own refusals.
    if (!shift)
        return StoreRefused(options, {timecard::StoreOutcome::NotFound, options.value(kName), {}},
                            kWhat);
    if (const auto refused = ApplyOptions(options, *shift))
        return *refused;
    return Finish(options, timecard::ChangeShift(session->db(), *shift), *shift);
}

int runDelete(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    // Deletion goes by name alone; no other option is read.
    const auto result = timecard::DeleteShift(session->db(), options.value(kName));
    return result.ok() ? ExitSuccess : StoreRefused(options, result, kWhat);
}

int runList(const ParsedOptions& options) {
    // Opened with the flag false, since listing only reads.
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto shifts = timecard::LoadShifts(session->db());
    if (!shifts)
        return ExitFailure;
    // A header line first, then one ShiftLine per shift in the order LoadShifts returns.
    out() << TabSeparated({QStringLiteral("name"), QStringLiteral("start"), QStringLiteral("end"),
                           QStringLiteral("late_grace"), QStringLiteral("early_grace"),
                           QStringLiteral("days")})
          << "\n";
    for (const Shift& shift : *shifts)
        out() << ShiftLine(shift) << "\n";
    return ExitSuccess;
}

// The department named, the top-level one made first on a fresh database as the tree does
// when it loads, so that it can be named before anything else has loaded the tree.
std::optional<int> Department(const CliSession& session, const ParsedOptions& options) {
    if (!options.isSet(kDept))
        return std::nullopt;
    QSqlError error;
    // The top-level department is created if the tree has not yet been loaded, so that its id is
    // valid when passed on.
    personnel::EnsureTopLevelDepartment(session.db(), &error);
    return int(options.integer(kDept));
}

int runAssign(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    // The shift is found by name; the target is the department, the listed personnel numbers, or
    // both when both are given.
    const auto result = timecard::AssignShift(session->db(), options.value(kName),
                                              Department(*session, options), options.values(kId));
    return result.ok() ? ExitSuccess : StoreRefused(options, result, kWhat);
}

int runUnassign(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const auto result =
        timecard::UnassignShift(session->db(), Department(*session, options), options.values(kId));
    return result.ok() ? ExitSuccess : StoreRefused(options, result, kWhat);
}

// Required wherever it appears: add, change, delete and assign.
Option NameOption() {
    return {.name = kName,
            .valueName = QStringLiteral("NAME"),
            .description = QStringLiteral("The shift's name."),
            .required = true};
}

// Start and end are required only when adding; change keeps the stored times for any option left
// out.
QList<Option> ShiftOptions(bool adding) {
    return {NameOption(),
            {.name = kStart,
             .valueName = QStringLiteral("HH:MM"),
             .description = QStringLiteral("When the shift starts."),
             .required = adding},
            {.name = kEnd,
             .valueName = QStringLiteral("HH:MM"),
             .description = QStringLiteral("When it ends; before the start: on the next day."),
             .required = adding},
            {.name = kLateGrace,
             .valueName = QStringLiteral("MIN"),
             .description = QStringLiteral("Minutes after the start not counted late (default "
                                           "0)."),
             .range = kGraceRange},
            {.name = kEarlyGrace,
             .valueName = QStringLiteral("MIN"),
             .description = QStringLiteral("Minutes before the end not counted early (default "
                                           "0)."),
             .range = kGraceRange},
            {.name = kDays,
             .valueName = QStringLiteral("1-5|1,3,5"),
             .description = QStringLiteral("Work days, 1 = Monday ... 7 = Sunday (default 1-5).")}};
}

// --id is repeatable, and values(kId) collects every occurrence.
QList<Option> TargetOptions() {
    return {{.name = kDept,
             .valueName = QStringLiteral("ID"),
             .description = QStringLiteral("A department; its sub-departments follow it unless "
                                           "they have their own."),
             .range = kAnyInt},
            {.name = kId,
             .valueName = QStringLiteral("N"),
             .description = QStringLiteral("Personnel number; repeat for several."),
             .repeatable = true}};
}

// Shared by assign and unassign, which both act on a department or persons and are refused with
// neither.
const QList<Choice> kTargetChoice{{.names = {kDept, kId}, .required = true}};

} // namespace

// The table is built on the first call and lives for the rest of the process, so the reference
// stays valid.
const Command& ShiftCommand() {
    static const Command command{
        .name = QStringLiteral("shift"),
        .summary = QStringLiteral("add, change, delete, list and assign the shifts of the time "
                                  "card"),
        .subCommands = {{.name = QStringLiteral("add"),
                         .summary = QStringLiteral("add a shift"),
                         .options = ShiftOptions(true),
                         .run = runAdd},
                        {.name = QStringLiteral("change"),
                         .summary = QStringLiteral("change a shift's times, graces or days"),
                         .options = ShiftOptions(false),
                         .run = runChange},
                        {.name = QStringLiteral("delete"),
                         .summary = QStringLiteral("delete a shift and its assignments"),
                         .options = {NameOption()},
                         .run = runDelete},
                        {.name = QStringLiteral("list"),
                         .summary = QStringLiteral("list the shifts in name order"),
                         .run = runList},
                        {.name = QStringLiteral("assign"),
                         .summary = QStringLiteral("give a department or persons the shift"),
                         .options = QList<Option>{NameOption()} + TargetOptions(),
                         .choices = kTargetChoice,
                         .run = runAssign},
                        {.name = QStringLiteral("unassign"),
                         .summary = QStringLiteral("take a department's or persons' own shift "
                                                   "away"),
                         .options = TargetOptions(),
                         .choices = kTargetChoice,
                         .run = runUnassign}}};
    return command;
}

} // namespace tavrel::cli
