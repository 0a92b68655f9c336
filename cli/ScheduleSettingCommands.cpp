/*
 * Implements schedule show and schedule set. Show reads the setting from the database; a missing
 * setting counts as nothing scheduled only when BasePara can be read and is empty. It then prints
 * the on/off state, the times and the next due time worked out by a DownloadSchedule. Set builds
 * the setting from --times, which switches the schedule on, or from --off, which keeps the stored
 * times. It saves the setting with the localized top-level department name and then runs show to
 * print what was stored.
 */
#include "CliContext.h"
#include "ExitCode.h"
#include "ScheduleCommand.h"
#include "StandardStreams.h"
#include "app/ActiveLanguage.h"
#include "monitoring/ScheduleSettingSave.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::cli {
namespace {

const QString kTimes = QStringLiteral("times");
const QString kOff = QStringLiteral("off");
// Two-digit hours and minutes, used both to parse --times and to name a repeated time.
const QString kTimeFormat = QStringLiteral("HH:mm");

int runShow(const ParsedOptions& options) {
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    auto setting = monitoring::ReadScheduleSetting(session->db());
    if (!setting) {
        // A fresh database has no row yet: nothing is scheduled. A table that cannot be read
        // says nothing about the schedule.
        QSqlQuery query(session->db().database());
        // Only a successful count of zero means a fresh database. A failed query, or any row at
        // all, means the setting exists but could not be read, so the query's error is shown.
        if (!query.exec(QStringLiteral("Select count(*) from BasePara")) || !query.next() ||
            query.value(0).toInt() != 0) {
            err() << "the schedule cannot be read (table BasePara): " << query.lastError().text()
                  << "\n";
            return ExitFailure;
        }
        setting = monitoring::ScheduleSetting{};
    }
    monitoring::DownloadSchedule schedule;
    // load decides whether the schedule is armed and when it is next due; next prints that time,
    // or none.
    schedule.load(setting);
    out() << "scheduled download\t" << (setting->enabled ? "on" : "off") << "\n"
          << "times\t" << monitoring::ScheduleTimes(setting->times).join(u',') << "\n"
          << "next\t"
          << (schedule.armed() ? schedule.due().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                               : QStringLiteral("none"))
          << "\n";
    return ExitSuccess;
}

// The times of --times as `DownRecTime` holds them ("08:00;12:00"), in the order given;
// nothing, after the usage error, when one is no time of day, is given twice or there are
// more than the five the schedule holds.
std::optional<QString> storedTimes(const ParsedOptions& options, int* exitCode) {
    QString times;
    // Each piece is trimmed before parsing, so spaces after commas are accepted. An empty piece,
    // as a trailing comma gives, is no valid time and is refused.
    for (const QString& piece : options.value(kTimes).split(u',')) {
        const QTime time = QTime::fromString(piece.trimmed(), kTimeFormat);
        if (!time.isValid()) {
            *exitCode =
                options.usageError(QStringLiteral("\"%1\" is no time of day (HH:MM)").arg(piece));
            return std::nullopt;
        }
        // AddScheduleTime appends to the stored string and reports a full list or a repeat. The
        // first bad piece ends the run with its own message, and nothing is returned.
        switch (monitoring::AddScheduleTime(times, time)) {
        case monitoring::TimeAddition::Added:
            break;
        case monitoring::TimeAddition::ListFull:
            *exitCode = options.usageError(QStringLiteral("at most five times"));
            return std::nullopt;
        case monitoring::TimeAddition::AlreadyListed:
            *exitCode = options.usageError(
                QStringLiteral("%1 is given twice").arg(time.toString(kTimeFormat)));
            return std::nullopt;
        }
    }
    return times;
}

int runSet(const ParsedOptions& options) {
    int exitCode = ExitUsage;
    monitoring::ScheduleSetting setting;
    // The times are checked before the session opens, so a bad list needs no database.
    if (options.isSet(kTimes)) {
        const auto times = storedTimes(options, &exitCode);
        if (!times)
            return exitCode;
        setting = {true, *times};
    }
    const auto session = OpenCliSession(options.home(), false);
    if (!session)
        return ExitFailure;
    // Reads the stored times so that switching off keeps them; with no stored setting the times
    // are left empty.
    if (options.isSet(kOff)) {
        // The times stay for the day the schedule is switched on again, as in the window.
        const auto current = monitoring::ReadScheduleSetting(session->db());
        setting = {false, current ? current->times : QString()};
    }
    // The localized name of the top-level department, which SaveScheduleSetting receives along
    // with the setting.
    const QString company = app::LangText(QStringLiteral("Resource"), QStringLiteral("DeptName"),
                                          QStringLiteral("总公司"));
    QString error;
    if (!monitoring::SaveScheduleSetting(session->db(), setting, company, &error)) {
        err() << "the schedule was not stored: " << error << "\n";
        return ExitFailure;
    }
    // Prints the result by reading the setting back from the database in a new session.
    return runShow(options);
}

} // namespace

std::vector<Command> ScheduleSettingCommands() {
    return {
        {.name = QStringLiteral("show"),
         .summary = QStringLiteral("show whether records are downloaded at fixed times, the "
                                   "times and the next one"),
         .run = runShow},
        {.name = QStringLiteral("set"),
         .summary = QStringLiteral("set the times of scheduled download, or switch it off"),
         .options = {{.name = kTimes,
                      .valueName = QStringLiteral("HH:MM,..."),
                      .description = QStringLiteral("Download at these times of day (up to "
                                                    "five), and switch the schedule on.")},
                     {.name = kOff,
                      .description = QStringLiteral("Switch the schedule off; the times are "
                                                    "kept.")}},
         .choices = {{.names = {kTimes, kOff}, .required = true}},
         .run = runSet},
    };
}

} // namespace tavrel::cli
