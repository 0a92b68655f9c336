#pragma once

#include "DatabaseLocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavrel::app {

// A base table the program needs but does not own: created only when missing, so that an
// empty database becomes usable. The statements (table, then its indexes) run together.
struct BaseTableScript {
    QString table;
    QStringList statements;
};

// What one step of `UpgradeDatabase` makes. A step whose object the database has already is
// skipped; statements that check for themselves ("IF NOT EXISTS") need no object.
struct UpgradeObject {
    enum class Kind { None, Table, Column }; // Table covers views
    Kind kind = Kind::None;
    QString table;
    QString column;
};

struct StepOutcome {
    QString error;             // empty when the step succeeded
    int droppedDuplicates = 0; // old records found twice and left out
};

// One step of `UpgradeDatabase`. It runs in one transaction: either all of it lands or none.
// A step either runs its statements, or, when the work depends on what the database holds
// (the SQLite rebuild of a table), its own function inside that transaction.
struct UpgradeStep {
    QString name;
    QStringList statements;
    UpgradeObject object;
    std::function<StepOutcome(const QSqlDatabase&)> run;
    // The step whose table marks the database as upgraded: it runs last, and only when every
    // other step is done.
    bool marksUpgraded = false;
};

UpgradeStep CreateStep(const QString& object, QStringList statements);
UpgradeStep AddColumnStep(const QString& table, const QString& column, QStringList statements);
UpgradeStep IndexStep(const QString& what, QStringList statements);
UpgradeStep MarkerStep(QStringList statements);

// PostgreSQL: old `Checkinout` rows stored the way records are stored now (missing numbers as
// 0, times to whole seconds), of several for one person at one second the first kept, then
// the duplicate test's index made. Runs inside the caller's transaction.
StepOutcome NormaliseCheckinoutRows(const QSqlDatabase& db, const QString& uniqueIndex);

QList<BaseTableScript> SqliteBaseTables();
QList<UpgradeStep> SqliteUpgradeSteps();
QList<BaseTableScript> PostgresBaseTables();
QList<UpgradeStep> PostgresUpgradeSteps();
// An Access database comes with its base tables; only the upgrade is known for it.
QList<UpgradeStep> AccessUpgradeSteps();

QList<BaseTableScript> BaseTablesFor(SqlDialect dialect);
// The program's own tables beside the shared ones (terminal health, audit trail).
QList<BaseTableScript> AddedTables(SqlDialect dialect);
// The time card's shifts, assignments and holidays.
QList<BaseTableScript> TimecardTables(SqlDialect dialect);
// The audit trail's table with the triggers and rules that keep it append-only.
BaseTableScript AuditTrailScript(SqlDialect dialect);
// What an added table made by an earlier version lacks, checked at every start (the upgrade of
// the shared tables runs only once).
QList<UpgradeStep> AddedTableUpgradeSteps(SqlDialect dialect);
// The indexes of `Userinfo` for the program's own lookups (card, department), made with the
// table.
QStringList UserinfoIndexes();
// The same and the pairings' index, for databases whose tables were made without them: run at
// every start once the upgrade is complete, doing nothing where they are there.
QList<UpgradeStep> LookupIndexSteps(SqlDialect dialect);
// The one-time step that gives the status rows still holding their numbers the default texts.
UpgradeStep NameDefaultStatusesStep();
QList<UpgradeStep> UpgradeStepsFor(SqlDialect dialect);

} // namespace tavrel::app
