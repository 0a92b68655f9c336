#pragma once

#include "timecard/DayRules.h"
#include "timecard/ReportScope.h"

#include <atomic>
#include <functional>

namespace tavrel::timecard {

// One person's days from the request's first to its last, in date order.
using PersonDaysVisitor =
    std::function<bool(const ReportPerson& person, const std::vector<DayCard>& days)>;

// Reads the records of the range (widened by a day on each side, where the days of a shift
// reach) in one pass, each person's in time order, gives each punch to its day, and hands
// every person of the scope with their days to `visit` in number order; false when the
// records cannot be read, `visit` returned false or `stop` was set (looked at after every
// record, so that a long read ends soon; nothing is visited then). `error` tells the
// database's reason.
bool VisitPersonDays(const app::DatabaseConnection& db, const ReportRequest& request,
                     const ReportScope& scope, const PersonDaysVisitor& visit,
                     QString* error = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace tavrel::timecard
