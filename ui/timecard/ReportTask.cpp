/*
 * Runs one time-card report away from the window's thread. It opens its own connection, loads whom
 * the request covers, then walks each person's days and hands them to the sink in batches. On
 * success the sink hears scoped before any batch, and on every path it hears ended exactly once,
 * as the last call.
 */
#include "timecard/ReportTask.h"

#include "app/DatabaseConnection.h"
#include "timecard/TimecardReport.h"
#include "timecard/TimecardUiLogging.h"

namespace tavrel::ui {

void RunReport(const app::DatabaseLocation& location, const timecard::ReportRequest& request,
               const std::atomic<bool>& stop, const ReportSink& sink) {
    auto opened = app::OpenDatabase(location);
    if (!opened.ok()) {
        qCWarning(lcTimecardUi) << "the report's connection did not open:" << opened.error;
        sink.ended({ReportEnd::NoDatabase, opened.error});
        return;
    }
    const app::DatabaseConnection& db = *opened.connection;
    const timecard::ScopeResult scoped = timecard::LoadReportScope(db, request);
    if (scoped.outcome != timecard::ScopeOutcome::Done) {
        const bool department = scoped.outcome == timecard::ScopeOutcome::UnknownDepartment;
        sink.ended({department ? ReportEnd::UnknownDepartment : ReportEnd::Failed, scoped.detail});
        return;
    }
    sink.scoped(qsizetype(scoped.scope.persons.size()));
    PersonDaysBatch batch;
    const auto visit = [&](const timecard::ReportPerson& person,
                           const std::vector<timecard::DayCard>& days) {
        // Returning false asks VisitPersonDays to stop walking, and the same flag is also passed
        // to it below.
        if (stop.load(std::memory_order_relaxed))
            return false;
        batch.emplace_back(person, days);
        if (int(batch.size()) >= kReportBatchPersons) {
            sink.batch(std::move(batch));
            // A moved-from vector is valid but not surely empty, so it is reset before it fills
            // again. With 450 persons the sink gets 200, then 200, then the 50 flushed after the
            // walk.
            batch = {};
        }
        return true;
    };
    QString error;
    const bool ok = timecard::VisitPersonDays(db, request, scoped.scope, visit, &error, &stop);
    if (!batch.empty())
        sink.batch(std::move(batch));
    // A stop is reported as Stopped even when the walk also returned false.
    if (stop.load())
        sink.ended({ReportEnd::Stopped, {}});
    else if (!ok)
        sink.ended({ReportEnd::Failed, error});
    else
        sink.ended({ReportEnd::Done, {}});
}

} // namespace tavrel::ui
