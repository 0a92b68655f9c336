/*
 * Wiring for background downloads: starting monitoring, one monitoring poll and one schedule tick.
 * Each first checks whether an operation is running. A start of monitoring or a due schedule tick
 * writes the Msg111 line when refused, while a poll is skipped silently.
 */
#include "BackgroundDownloads.h"

namespace tavrel::engine {

void WriteOtherOperationRunning(OperationView& view) {
    view.appendResultLine(terminal::ResultLine(
        QString(), MessageRef{"Msg111", "正在执行其他操作，本次定时下载被忽略！"}.text()));
}

bool StartMonitoring(monitoring::MonitorSession& session, const OperationRunner& runner,
                     OperationView& view) {
    if (runner.operationRunning()) {
        WriteOtherOperationRunning(view);
        return false;
    }
    session.start();
    return true;
}

bool RunMonitorPass(OperationRunner& runner, link::TerminalLink& link, RecordRun& run,
                    monitoring::MonitorSession& session, TerminalList& items) {
    if (runner.operationRunning())
        return false;
    // The usual link settings are saved so they can be restored after the batch. The shorter read
    // time-out and the attached session therefore last only for this one pass.
    const link::LinkSettings usual = link.settings();
    link::LinkSettings polling = usual;
    polling.netReadTimeout = kMonitorReadTimeout;
    link.applySettings(polling);
    run.storage.setMonitor(&session);
    runner.runBatch(run.handlers.monitorPass(), items);
    run.storage.setMonitor(nullptr);
    link.applySettings(usual);
    return true;
}

monitoring::DownloadSchedule::Tick TickSchedule(monitoring::DownloadSchedule& schedule,
                                                const app::DatabaseConnection& database, bool busy,
                                                OperationView& view,
                                                const std::function<void()>& run) {
    using Tick = monitoring::DownloadSchedule::Tick;
    const Tick tick = schedule.tick(busy);
    if (tick == Tick::Wait)
        return tick;
    if (tick == Tick::Skip)
        WriteOtherOperationRunning(view);
    else
        run();
    // The schedule is reloaded after both a Skip and a run, so a changed schedule applies to the
    // next tick. A Wait returns before reaching this point.
    schedule.load(database);
    return tick;
}

} // namespace tavrel::engine
