#pragma once

#include "OperationRunner.h"
#include "OperationView.h"
#include "RecordHandlers.h"
#include "monitoring/DownloadSchedule.h"
#include "monitoring/MonitorSession.h"

#include <functional>

namespace tavrel::engine {

// How long a terminal may take to answer during a poll: a silent one must not hold up the
// others for the full network time-out.
inline constexpr link::Milliseconds kMonitorReadTimeout{3000};

// "Msg111": the line of a start of monitoring or a scheduled time refused because another
// operation runs.
void WriteOtherOperationRunning(OperationView& view);

// `S_StartClick`: starts `session` unless an operation runs, which the "Msg111" line says.
bool StartMonitoring(monitoring::MonitorSession& session, const OperationRunner& runner,
                     OperationView& view);

// `Timer1Timer`: one poll of the checked terminals for their new records, with `session`
// attached to the storage of `run` for the pass. Skipped without a line when an operation is
// running; false then. A stop ends the pass between terminals (or at the next block), and
// monitoring goes on with the next pass.
bool RunMonitorPass(OperationRunner& runner, link::TerminalLink& link, RecordRun& run,
                    monitoring::MonitorSession& session, TerminalList& items);

// `Timer3Timer`: when the schedule's time has come, skips it with the "Msg111" line while
// `busy` (an operation or monitoring runs) or has `run` download every terminal; either way
// the schedule is read again from `BasePara` afterwards.
monitoring::DownloadSchedule::Tick TickSchedule(monitoring::DownloadSchedule& schedule,
                                                const app::DatabaseConnection& database, bool busy,
                                                OperationView& view,
                                                const std::function<void()>& run);

} // namespace tavrel::engine
