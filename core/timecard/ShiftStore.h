#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/Shift.h"
#include "timecard/ShiftChoice.h"
#include "timecard/StoreResult.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::timecard {

// The stored shifts in name order; nothing on a database failure.
std::optional<std::vector<Shift>> LoadShifts(const app::DatabaseConnection& db);
std::optional<Shift> FindShift(const std::vector<Shift>& shifts, const QString& name);

// Each change runs in one transaction and leaves an audit row when it lands (or fails in the
// database).
StoreResult AddShift(const app::DatabaseConnection& db, const Shift& shift);
// Stores `shift` (its id names the row) under its new values.
StoreResult ChangeShift(const app::DatabaseConnection& db, const Shift& shift);
// Removes the shift and every assignment of it.
StoreResult DeleteShift(const app::DatabaseConnection& db, const QString& name);

// Gives the shift to the department, or to each of the persons: all or none, each of them
// checked to be stored. A department or person that had a shift gets this one instead.
StoreResult AssignShift(const app::DatabaseConnection& db, const QString& name,
                        std::optional<int> deptid, const QStringList& userids);
// Takes away the department's or the persons' own shift; they follow the tree again.
StoreResult UnassignShift(const app::DatabaseConnection& db, std::optional<int> deptid,
                          const QStringList& userids);

std::optional<Assignments> LoadAssignments(const app::DatabaseConnection& db);

} // namespace tavrel::timecard
