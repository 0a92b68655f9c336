#pragma once

#include "DatabaseLocation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrel::app {

// A base table the program needs but does not own: created only when missing, so that an
// empty database becomes usable. The statements (table, then its indexes) run together.
struct BaseTableScript {
    QString table;
    QStringList statements;
};

// One step of `UpgradeDatabase`. A step of several statements runs in one transaction:
// either all of it lands or none.
struct UpgradeStep {
    QString name;
    QStringList statements;
};

QList<BaseTableScript> SqliteBaseTables();
QList<UpgradeStep> SqliteUpgradeSteps();
QList<BaseTableScript> PostgresBaseTables();
QList<UpgradeStep> PostgresUpgradeSteps();
// An Access database comes with its base tables; only the upgrade is known for it.
QList<UpgradeStep> AccessUpgradeSteps();

QList<BaseTableScript> BaseTablesFor(SqlDialect dialect);
QList<UpgradeStep> UpgradeStepsFor(SqlDialect dialect);

} // namespace tavrel::app
