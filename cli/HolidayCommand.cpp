/*
 * Implements `holiday add`, `holiday delete` and `holiday list` over the holiday store. Add and
 * delete validate their options before opening a session, so a bad command line exits 2 without
 * touching the database. Refusals from the store go through StoreRefused with "holiday" as the
 * kind. Add echoes the holiday it stored as one tab-separated line, and list prints a header and
 * then one such line per holiday.
 */
#include "HolidayCommand.h"

#include "CliContext.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "TabSeparated.h"
#include "TimecardRefusal.h"
#include "timecard/DateInput.h"
#include "timecard/HolidayStore.h"

namespace tavrel::cli {
namespace {

const QString kDate = QStringLiteral("date");
const QString kName = QStringLiteral("name");
const QString kWhat = QStringLiteral("holiday");

// Reports the usage error itself and returns nullopt, so callers return ExitUsage directly instead
// of the usageError result.
std::optional<QDate> DateOption(const ParsedOptions& options) {
    const auto date = timecard::ParseDay(options.value(kDate));
    if (!date)
        options.usageError(
            QStringLiteral("--date %1 is not a date YYYY-MM-DD").arg(options.value(kDate)));
    return date;
}

QString HolidayLine(const timecard::Holiday& holiday) {
    return TabSeparated({holiday.date.toString(Qt::ISODate), holiday.name});
}

int runAdd(const ParsedOptions& options) {
    const auto date = DateOption(options);
    if (!date)
        return ExitUsage;
    const QString name = options.value(kName);
    // Tabs and line breaks are refused because each holiday is printed as one tab-separated line;
    // a tab in the name would add a column.
    if (name.size() > timecard::kMaxHolidayName || name.contains(u'\t') || name.contains(u'\n') ||
        name.contains(u'\r'))
        return options.usageError(
            QStringLiteral("--name must be at most %1 characters without tabs or line breaks")
                .arg(timecard::kMaxHolidayName));
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    // The echoed line is built from these inputs, not read back from the store.
    const timecard::Holiday holiday{*date, name};
    const auto result = timecard::AddHoliday(session->db(), holiday);
    if (!result.ok())
        return StoreRefused(options, result, kWhat);
    out() << HolidayLine(holiday) << "\n";
    return ExitSuccess;
}

int runDelete(const ParsedOptions& options) {
    const auto date = DateOption(options);
    if (!date)
        return ExitUsage;
    const auto session = OpenCliSession(options.home(), true);
    if (!session)
        return ExitFailure;
    const auto result = timecard::DeleteHoliday(session->db(), *date);
    return result.ok() ? ExitSuccess : StoreRefused(options, result, kWhat);
}

// Holidays are printed in the order LoadHolidays returns them.
int runList(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    const auto holidays = timecard::LoadHolidays(session->db());
    if (!holidays)
        return ExitFailure;
    // The header is printed even when there are no holidays, so an empty list is one line.
    out() << TabSeparated({QStringLiteral("date"), QStringLiteral("name")}) << "\n";
    for (const timecard::Holiday& holiday : *holidays)
        out() << HolidayLine(holiday) << "\n";
    return ExitSuccess;
}

// Shared by add and delete so that both take --date the same way and require it.
Option DateOptionEntry() {
    return {.name = kDate,
            .valueName = QStringLiteral("YYYY-MM-DD"),
            .description = QStringLiteral("The holiday's date."),
            .required = true};
}

} // namespace

const Command& HolidayCommand() {
    static const Command command{
        .name = QStringLiteral("holiday"),
        .summary = QStringLiteral("add, delete and list the dates on which nobody is expected"),
        .subCommands = {{.name = QStringLiteral("add"),
                         .summary = QStringLiteral("add a holiday"),
                         .options = {DateOptionEntry(),
                                     {.name = kName,
                                      .valueName = QStringLiteral("TEXT"),
                                      .description = QStringLiteral("What the holiday is.")}},
                         .run = runAdd},
                        {.name = QStringLiteral("delete"),
                         .summary = QStringLiteral("delete the holiday of a date"),
                         .options = {DateOptionEntry()},
                         .run = runDelete},
                        {.name = QStringLiteral("list"),
                         .summary = QStringLiteral("list the holidays in date order"),
                         .run = runList}}};
    return command;
}

} // namespace tavrel::cli
