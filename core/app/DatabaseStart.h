#pragma once

#include "DatabaseConnection.h"
#include "SchemaUpgrade.h"
#include "StatusTable.h"

#include <QStringList>
#include <optional>

namespace tavrel::app {

struct DatabaseStart {
    UpgradeResult upgrade;
    std::optional<StatusTable> statuses; // nothing when the status rows cannot be read
    QStringList report; // lines for the user: what did not work out, or what was changed
};

// What every program does with its database right after opening it, the desktop program and
// tavrel-cli alike: the base tables of an empty database, the one-time upgrade, and the 16
// attendance status rows that the record view joins.
DatabaseStart StartDatabase(const DatabaseConnection& connection);

} // namespace tavrel::app
