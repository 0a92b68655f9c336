/*
 * Sets or clears one slot of the bell schedule on the chosen terminals. The command line is judged
 * first; then the schedule saved in the folder's settings file is changed in memory. Each terminal
 * is sent the changed list, and WriteAndKeep's second function writes the new list into the file.
 * The saved file, not the terminals, decides how many slots are filled, so a new time can only go
 * into a filled slot or the first slot after them.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "settings/SettingsOperations.h"

#include <QTime>

namespace tavrel::cli {
namespace {

// Option names shared by the option table in BellCommand and the lookups in runSet.
const QString kSlot = QStringLiteral("slot");
const QString kTime = QStringLiteral("time");
const QString kDays = QStringLiteral("days");
const QString kClear = QStringLiteral("clear");

int runSet(const ParsedOptions& options) {
    const int slot = int(options.integer(kSlot));
    // Nothing empties the slot; so does a time on no weekday, which never rings and ends the
    // saved schedule.
    std::optional<settings::BellEntry> entry;
    if (!options.isSet(kClear)) {
        // A time ParseClockTime cannot read is passed on as typed, so the encoder judges the text
        // itself. A readable one is rewritten as HH:mm, e.g. a QTime of 7:05 becomes "07:05".
        const QTime time = ParseClockTime(options.value(kTime));
        entry = settings::BellEntry{time.isValid() ? time.toString(QStringLiteral("HH:mm"))
                                                   : options.value(kTime),
                                    int(options.integer(kDays))};
        // Encoding one slot is only a check here: the result is dropped unless it is a refusal. It
        // runs before any terminal is opened, so a bad time or mask ends in a usage error with
        // nothing sent.
        const auto encoded = settings::EncodeBellSlot({slot, *entry});
        if (const auto* refusal = std::get_if<settings::BellRefusal>(&encoded)) {
            return options.usageError(
                *refusal == settings::BellRefusal::Time
                    ? QStringLiteral("--time must be a time of day, 00:00 to 23:59")
                    : QStringLiteral("--days must be a weekday mask, 0 to 127 "
                                     "(1 Sunday, 2 Monday ... 64 Saturday)"));
        }
    }

    int exitCode = ExitFailure;
    // On failure Open leaves its exit code in exitCode, which is returned unchanged.
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    // The settings file is the only record of the schedule: the terminals are sent what keeps
    // them holding the list the file keeps.
    const settings::MachineInfoFile file(settings::MachineInfoPath(run->context().folder));
    const std::vector<settings::BellEntry> saved = file.readBellSchedule().entries;
    // ChangeBellSlot gives nothing when the slot would leave a gap. With 3 saved times, slots 1 to
    // 4 are accepted and slot 5 is refused with the message below.
    const auto change = settings::ChangeBellSlot(saved, slot, entry);
    if (!change)
        return options.usageError(QStringLiteral("--slot: the saved schedule holds %1 times, so a "
                                                 "new time takes slot %2 at most")
                                      .arg(saved.size())
                                      .arg(saved.size() + 1));
    // The batch sends change->toSend to each terminal, while the file is written with
    // change->entries, the whole changed list.
    return WriteAndKeep(
        *run,
        SettingsBatch(
            "bell set", {"Msg50", "设置打铃时间..."}, {"Msg51", "设置打铃时间完成"},
            [&change](terminal::TerminalSession& session) {
                return settings::WriteBellSchedule(session, change->toSend);
            },
            true),
        [&change](settings::MachineInfoFile& kept) { kept.writeBellSchedule(change->entries); });
}

} // namespace

// The choice makes one of --time or --clear required. --time and --days name each other as
// together, so one is not taken without the other.
Command BellCommand() {
    return {.name = QStringLiteral("bell"),
            .summary = QStringLiteral("set the bell times of terminals"),
            .subCommands = {
                {.name = QStringLiteral("set"),
                 .summary = QStringLiteral("set or clear one bell slot on the terminals; "
                                           "the slots hold a list without gaps, as in the "
                                           "bell dialog"),
                 .options = {TerminalsOption(),
                             {.name = kSlot,
                              .valueName = QStringLiteral("1..30"),
                              .description = QStringLiteral("Bell slot."),
                              .required = true,
                              .range = IntegerRange{1, settings::kBellSlotCount}},
                             {.name = kTime,
                              .valueName = QStringLiteral("HH:MM"),
                              .description = QStringLiteral("Time of day to ring; with --days."),
                              .together = kDays},
                             {.name = kDays,
                              .valueName = QStringLiteral("MASK"),
                              .description = QStringLiteral("Weekdays: 1 Sunday, 2 Monday, 4 "
                                                            "Tuesday ... 64 Saturday, added "
                                                            "up; 62 is Monday to Friday; 0 "
                                                            "empties the slot."),
                              .range = kAnyInt,
                              .together = kTime},
                             {.name = kClear,
                              .description = QStringLiteral("Empty the slot; the later times "
                                                            "move up one slot.")},
                             YesOption()},
                 .choices = {{.names = {kTime, kClear}, .required = true}},
                 .run = runSet}}};
}

} // namespace tavrel::cli
