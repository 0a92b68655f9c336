#pragma once

#include "app/DatabaseLocation.h"
#include "timecard/ReportScope.h"
#include "timecard/TimecardGridModel.h"

#include <atomic>
#include <functional>

namespace tavrel::ui {

// Persons handed over at a time: small enough that the window takes a batch in well under a
// frame, large enough that a month of fifty thousand persons is a few hundred of them.
inline constexpr int kReportBatchPersons = 200;

struct ReportEnd {
    enum Outcome { Done, Stopped, NoDatabase, UnknownDepartment, Failed } outcome = Done;
    QString detail; // the database's reason, or the department
};

// Where a report's results go; every call is made on the report's thread.
struct ReportSink {
    std::function<void(qsizetype persons)> scoped; // whom the report covers is known
    std::function<void(PersonDaysBatch batch)> batch;
    std::function<void(const ReportEnd& end)> ended;
};

// Makes the report over a connection of its own to the database at `location` (the caller's
// thread must not be the window's), handing the persons over in batches in number order.
void RunReport(const app::DatabaseLocation& location, const timecard::ReportRequest& request,
               const std::atomic<bool>& stop, const ReportSink& sink);

} // namespace tavrel::ui
