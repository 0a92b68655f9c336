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
    // The folder is left to others while the schedule waits (registering a terminal, adding a
    // person, a look at a terminal): its lock is taken for each run only.
    auto background = OpenBackgroundRun(options, &exitCode, TerminalRun::Locking::WhileRunning);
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
        // Nothing else runs in this program; another program holding the folder skips the time.
        const Tick tick =
            engine::TickSchedule(schedule, background->database(), false, run.view(), [&] {
                if (!background->databaseAnswers())
                    return;
                if (!run.lockFolder()) {
                    QTextStream(stderr) << "the scheduled download is skipped\n";
                    return;
                }
                // The registry may have changed while the folder was free.
                if (run.reloadTerminals())
                    run.runner().runBatch(background->records->handlers.scheduled(), run.items());
                run.unlockFolder();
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
        .run = runSchedule,
        .subCommands = ScheduleSettingCommands()};
    return command;
}

} // namespace tavrel::cli
