#pragma once

#include "DatabaseConnection.h"

#include <QStringList>

namespace tavrel::app {

// Gives the database each base table it lacks (with its indexes), so that an empty database
// becomes usable; tables that exist are never touched. Returns the tables it created. A
// table whose creation fails is left out and logged; the others still come.
QStringList CreateMissingBaseTables(const DatabaseConnection& connection);

struct UpgradeResult {
    bool ran = false;          // false: the probe found an upgraded database
    QStringList failedSteps;   // steps that could not be done; each left the database as it was
    QStringList failures;      // one line per failed step, "step: reason", for the user
    int droppedDuplicates = 0; // old records found twice and left out while they were copied
    bool complete() const { return failedSteps.isEmpty(); }
};

// Probes "Select * from T_UpdateClient"; when that fails for any reason, runs the upgrade
// steps in order. A step whose table, view or column is there already is skipped; every other
// step runs in one transaction, so that it either lands whole or leaves the database as it
// was. A failed step ends the upgrade; `T_UpdateClient`, which marks the database as
// upgraded, is created last and only when every step is done, so the next start tries again. A
// database that has `T_UpdateClient` is never upgraded again. (Over ODBC the catalogue is not read:
// a failing step there counts as done, as the object it makes is normally there already.)
UpgradeResult UpgradeDatabase(const DatabaseConnection& connection);

// The lines to show the user about an upgrade: the failed steps, and the old duplicate
// records that were dropped. Nothing when there is nothing to say.
QStringList UpgradeReport(const UpgradeResult& result);

// Both of the above, in the order start-up needs them, then what is checked at every start:
// the columns of the program's own tables, and the lookup indexes once the upgrade is complete.
UpgradeResult PrepareSchema(const DatabaseConnection& connection);

} // namespace tavrel::app
