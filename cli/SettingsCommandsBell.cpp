#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "settings/SettingsOperations.h"

#include <QTime>

namespace tavrel::cli {
namespace {

const QString kSlot = QStringLiteral("slot");
const QString kTime = QStringLiteral("time");
const QString kDays = QStringLiteral("days");
const QString kClear = QStringLiteral("clear");

// The saved schedule is a list that ends at its first empty slot, so it takes a slot within
// it or the one right after it; a slot beyond leaves the list as it was.
void KeepInFile(settings::MachineInfoFile& file, const settings::BellSlot& slot) {
    std::vector<settings::BellEntry> entries = file.readBellSchedule().entries;
    const std::size_t index = std::size_t(slot.slot - 1);
    if (index > entries.size())
        return;
    if (index == entries.size())
        entries.push_back(slot.entry);
    else
        entries[index] = slot.entry;
    file.writeBellSchedule(entries);
}

int runSet(const ParsedOptions& options) {
    settings::BellSlot slot{.slot = int(options.integer(kSlot)), .entry = {}};
    if (options.isSet(kClear)) {
        slot.entry = {QStringLiteral("00:00"), 0};
    } else {
        if (!options.isSet(kDays))
            return options.usageError(QStringLiteral("--time needs --days"));
        const QTime time = ParseClockTime(options.value(kTime));
        slot.entry = {time.isValid() ? time.toString(QStringLiteral("HH:mm"))
                                     : options.value(kTime),
                      int(options.integer(kDays))};
    }
    const auto encoded = settings::EncodeBellSlot(slot);
    if (const auto* refusal = std::get_if<settings::BellRefusal>(&encoded)) {
        return options.usageError(
            *refusal == settings::BellRefusal::Time
                ? QStringLiteral("--time must be a time of day, 00:00 to 23:59")
                : QStringLiteral("--days must be a weekday mask, 0 to 127 "
                                 "(1 Sunday, 2 Monday ... 64 Saturday)"));
    }

    return WriteAndKeep(options,
                        SettingsBatch(
                            "bell set", {"Msg50", "设置打铃时间..."}, {"Msg51", "设置打铃时间完成"},
                            [&slot](terminal::TerminalSession& session) {
                                return settings::WriteBellSchedule(session, {slot});
                            },
                            true),
                        [&slot](settings::MachineInfoFile& file) { KeepInFile(file, slot); });
}

} // namespace

Command BellCommand() {
    return {.name = QStringLiteral("bell"),
            .summary = QStringLiteral("set the bell times of terminals"),
            .subCommands = {
                {.name = QStringLiteral("set"),
                 .summary = QStringLiteral("set or clear one bell slot on the terminals"),
                 .options = {TerminalsOption(),
                             {.name = kSlot,
                              .valueName = QStringLiteral("1..30"),
                              .description = QStringLiteral("Bell slot."),
                              .required = true,
                              .range = IntegerRange{1, settings::kBellSlotCount}},
                             {.name = kTime,
                              .valueName = QStringLiteral("HH:MM"),
                              .description = QStringLiteral("Time of day to ring.")},
                             {.name = kDays,
                              .valueName = QStringLiteral("MASK"),
                              .description = QStringLiteral("Weekdays: 1 Sunday, 2 Monday, 4 "
                                                            "Tuesday ... 64 Saturday, added "
                                                            "up; 62 is Monday to Friday."),
                              .range = kAnyInt},
                             {.name = kClear, .description = QStringLiteral("Empty the slot.")},
                             YesOption()},
                 .choices = {{.names = {kTime, kClear}, .required = true}},
                 .run = runSet}}};
}

} // namespace tavrel::cli
