/*
 * Writes door time zones and door groups to the chosen terminals and records them in the folder's
 * settings file. A zone holds one span per weekday, Monday first. door-zone set lays the spans
 * given on the command line over the spans last saved for that zone, and refuses when a day has
 * neither. door-group set packs up to kZonesPerGroup zone numbers into a group. Both check their
 * input before any terminal is opened, then hand a batch to WriteAndKeep, whose second function
 * writes the same value into the file.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "settings/SettingsOperations.h"

#include <QRegularExpression>

namespace tavrel::cli {
namespace {

const QString kZone = QStringLiteral("zone");
const QString kDay = QStringLiteral("day");
const QString kGroup = QStringLiteral("group");
const QString kZones = QStringLiteral("zones");

// Monday first, as the zone keeps its days.
const QStringList kDayNames{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// The day of DAY=HH:MM-HH:MM, Monday 0: its name or its number 1 (Monday) to 7 (Sunday).
std::optional<int> DayIndex(const QString& text) {
    // Names are matched regardless of case, so "Tue" and "TUE" both give 1. A name is tried before
    // a number.
    const qsizetype named = kDayNames.indexOf(text.toLower());
    if (named >= 0)
        return int(named);
    bool ok = false;
    // Numbers count from 1, so "7" gives 6 (Sunday). "0", "8" or "x" give nothing, and the caller
    // then refuses the --day.
    const int number = text.toInt(&ok);
    if (ok && number >= 1 && number <= settings::kDaysPerWeek)
        return number - 1;
    return std::nullopt;
}

int runZoneSet(const ParsedOptions& options) {
    // Static, so the pattern is built once. DAY is everything before the first '='; the times may
    // hold only digits and colons, and ParseClockTime judges them.
    static const QRegularExpression form(QStringLiteral("^([^=]+)=([0-9:]+)-([0-9:]+)$"));
    std::array<std::optional<settings::DaySpan>, settings::kDaysPerWeek> given{};
    for (const QString& text : options.values(kDay)) {
        const QRegularExpressionMatch match = form.match(text);
        // Without a match the day is empty and both times are invalid, so the single test below
        // covers a malformed form, an unknown day and a bad time alike.
        const auto day = match.hasMatch() ? DayIndex(match.captured(1)) : std::nullopt;
        const QTime start = match.hasMatch() ? ParseClockTime(match.captured(2)) : QTime();
        const QTime end = match.hasMatch() ? ParseClockTime(match.captured(3)) : QTime();
        if (!day || !start.isValid() || !end.isValid())
            return options.usageError(
                QStringLiteral("--day %1: expected DAY=HH:MM-HH:MM with DAY mon..sun or 1..7 and "
                               "times 00:00 to 23:59")
                    .arg(text));
        // A day given twice keeps its last span, e.g. --day mon=08:00-12:00 --day 1=09:00-17:00
        // leaves Monday at 09:00 to 17:00.
        given[std::size_t(*day)] = settings::DaySpan{start, end};
    }

    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    // The days not given keep what was last written to the zone. A terminal cannot tell its
    // zones, so a day the file does not hold has to be given: anything else would overwrite
    // the terminal's span with one nobody chose.
    const settings::MachineInfoFile file(settings::MachineInfoPath(run->context().folder));
    const int zoneNumber = int(options.integer(kZone));
    QStringList unknown;
    // unsavedDoorDays gives day numbers from 1, hence day - 1 to index given and kDayNames. Every
    // such day missing from the command line is collected, so one error names them all.
    for (const int day : file.unsavedDoorDays(zoneNumber)) {
        if (!given[std::size_t(day - 1)])
            unknown << kDayNames[day - 1];
    }
    if (!unknown.isEmpty())
        return options.usageError(QStringLiteral("--day: no times of zone %1 were saved for %2; "
                                                 "give them, a terminal cannot be asked for them")
                                      .arg(zoneNumber)
                                      .arg(unknown.join(QStringLiteral(", "))));
    // Starting from the file's copy is what lets the days not given keep their saved spans.
    settings::DoorTimeZone zone = file.readDoorTimeZone(zoneNumber);
    zone.zone = zoneNumber;
    for (std::size_t day = 0; day < given.size(); ++day) {
        if (given[day])
            zone.days[day] = *given[day];
    }
    // zone is captured by reference, so the terminals and the file both get the same merged zone.
    return WriteAndKeep(*run,
                        SettingsBatch(
                            "door-zone set", {"Msg53", "设置开门时间段..."},
                            {"Msg54", "设置开门时间段完成"},
                            [&zone](terminal::TerminalSession& session) {
                                return settings::WriteDoorTimeZone(session, zone);
                            },
                            true),
                        [&zone](settings::MachineInfoFile& kept) { kept.writeDoorTimeZone(zone); });
}

int runGroupSet(const ParsedOptions& options) {
    settings::DoorGroup group{.group = int(options.integer(kGroup))};
    // An empty --zones splits into one empty string, which toInt cannot read, so it is refused.
    // Each part is trimmed, so "3, 7" gives 3 and 7.
    const QStringList zones = options.value(kZones).split(u',');
    // More than kZonesPerGroup parts fail here, before the loop could index past the array.
    bool valid = zones.size() <= settings::kZonesPerGroup;
    for (qsizetype k = 0; valid && k < zones.size(); ++k) {
        // The loop stops at the first part that is not a number or lies outside
        // 0..kDoorTimeZoneCount; 0 stands for no zone.
        const int zone = zones[k].trimmed().toInt(&valid);
        valid = valid && zone >= 0 && zone <= settings::kDoorTimeZoneCount;
        // Places after the last one given keep what they held when group was built.
        group.zones[std::size_t(k)] = zone;
    }
    if (!valid)
        return options.usageError(QStringLiteral("--zones takes up to 4 time zones 1..32 joined "
                                                 "by commas, 0 for none"));
    // This WriteAndKeep takes the options rather than an opened TerminalRun; the group is built
    // from the command line alone.
    return WriteAndKeep(options,
                        SettingsBatch(
                            "door-group set", {"Msg55", "设置组..."}, {"Msg56", "设置组完成"},
                            [&group](terminal::TerminalSession& session) {
                                return settings::WriteDoorGroup(session, group);
                            },
                            true),
                        [&group](settings::MachineInfoFile& file) { file.writeDoorGroup(group); });
}

} // namespace

// --day is required and repeatable, so at least one day is named; the other days come from the
// file.
Command DoorZoneCommand() {
    return {.name = QStringLiteral("door-zone"),
            .summary = QStringLiteral("set the door time zones of terminals"),
            .subCommands = {
                {.name = QStringLiteral("set"),
                 .summary = QStringLiteral("write one time zone to the terminals; days not given "
                                           "keep what was last written from this folder, and "
                                           "must be given when nothing was"),
                 .options = {TerminalsOption(),
                             {.name = kZone,
                              .valueName = QStringLiteral("1..32"),
                              .description = QStringLiteral("Time zone."),
                              .required = true,
                              .range = IntegerRange{1, settings::kDoorTimeZoneCount}},
                             {.name = kDay,
                              .valueName = QStringLiteral("DAY=HH:MM-HH:MM"),
                              .description = QStringLiteral("When the door may open on a day "
                                                            "(mon..sun or 1..7); repeat for "
                                                            "several."),
                              .repeatable = true,
                              .required = true},
                             YesOption()},
                 .run = runZoneSet}}};
}

// --zones is one comma-joined value, split and checked in runGroupSet.
Command DoorGroupCommand() {
    return {.name = QStringLiteral("door-group"),
            .summary = QStringLiteral("set the door groups of terminals"),
            .subCommands = {
                {.name = QStringLiteral("set"),
                 .summary = QStringLiteral("write one group of time zones to the terminals"),
                 .options = {TerminalsOption(),
                             {.name = kGroup,
                              .valueName = QStringLiteral("2..16"),
                              .description = QStringLiteral("Group."),
                              .required = true,
                              .range = IntegerRange{settings::kFirstDoorGroup,
                                                    settings::kLastDoorGroup}},
                             {.name = kZones,
                              .valueName = QStringLiteral("Z1,Z2,Z3,Z4"),
                              .description = QStringLiteral("Its time zones, 0 for none; the "
                                                            "places not given are none."),
                              .required = true},
                             YesOption()},
                 .run = runGroupSet}}};
}

} // namespace tavrel::cli
