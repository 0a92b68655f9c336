#include "ScheduleCommand.h"

#include "BackgroundRun.h"
#include "ExitCode.h"
#include "StopSignals.h"
#include "engine/BackgroundDownloads.h"

#include <QDeadlineTimer>
#include <QTextStream>

namespace tavrel::cli {
namespace {

// Well within every second, so that no time is even close to its minute's end when seen.
constexpr std::chrono::milliseconds kTick{200};
// Without a window to save it, the schedule is changed by others (another PC on the same
// database, a script): it is read again this often, and taken when it differs.
constexpr std::chrono::minutes kSettingCheck{1};

void sayNext(const monitoring::DownloadSchedule& schedule) {
    QTextStream err(stderr);
    if (schedule.armed())
        err << "next scheduled download: "
            << schedule.due().toString(QStringLiteral("yyyy-MM-dd HH:mm")) << "\n";
    else
        err << "no download scheduled\n";
}

int runSchedule(const ParsedOptions& options) {
    int exitCode = ExitFailure;
    auto background = OpenBackgroundRun(options, &exitCode);
    if (!background)
        return exitCode;
    TerminalRun& run = *background->terminals;
    // A stop ends a run between terminals, or a terminal's turn at its next block or while the
    // link waits, as the stop button does.
    const StopSignals stop(&run.runner());

    monitoring::DownloadSchedule schedule;
    auto setting = monitoring::ReadScheduleSetting(background->database());
    schedule.load(setting);
    sayNext(schedule);
    QDeadlineTimer settingCheck(kSettingCheck);
    // The setting as the database holds it now; taken when it differs from the one in use.
    const auto takeChangedSetting = [&] {
        auto current = monitoring::ReadScheduleSetting(background->database());
        if (current != setting) {
            setting = std::move(current);
            schedule.load(setting);
            sayNext(schedule);
        }
    };
    while (stop.sleep(kTick)) {
        // While the database is away the schedule waits: a time that comes meanwhile runs
        // when it is back within the time's minute, else the next day.
        if (background->databaseLost()) {
            if (background->databaseAnswers())
                takeChangedSetting();
            continue;
        }
        using Tick = monitoring::DownloadSchedule::Tick;
        // Nothing else runs in this program, and the program folder's lock keeps others away.
        const Tick tick =
            engine::TickSchedule(schedule, background->database(), false, run.view(), [&] {
                if (background->databaseAnswers())
                    run.runner().runBatch(background->records->handlers.scheduled(), run.items());
            });
        if (tick != Tick::Wait) {
            setting = monitoring::ReadScheduleSetting(background->database());
            sayNext(schedule);
        } else if (settingCheck.hasExpired()) {
            settingCheck.setRemainingTime(kSettingCheck);
            if (background->databaseAnswers())
                takeChangedSetting();
        }
    }
    return ExitSuccess;
}

} // namespace

const Command& ScheduleCommand() {
    static const Command command{
        .name = QStringLiteral("schedule"),
        .summary = QStringLiteral("download the records of every terminal at the times set "
                                  "for scheduled download, until stopped"),
        .run = runSchedule};
    return command;
}

} // namespace tavrel::cli
