#pragma once

#include "DatabaseConnection.h"

#include <QStringList>

namespace tavrel::app {

// Gives the database each base table it lacks (with its indexes), so that an empty database
// becomes usable; tables that exist are never touched. Returns the tables it created. A
// table whose creation fails is left out and logged; the others still come.
QStringList CreateMissingBaseTables(const DatabaseConnection& connection);

struct UpgradeResult {
    bool ran = false;        // false: the probe found an upgraded database
    QStringList failedSteps; // steps that failed and were skipped (normal on a partial one)
};

// Probes "Select * from T_UpdateClient"; when that fails for any reason, runs every upgrade
// step in order, each on its own, carrying on past failures (an object that is already there
// makes its step fail). A database that has `T_UpdateClient` is never upgraded again.
UpgradeResult UpgradeDatabase(const DatabaseConnection& connection);

// Both of the above, in the order start-up needs them.
UpgradeResult PrepareSchema(const DatabaseConnection& connection);

} // namespace tavrel::app
