#include "SchemaUpgrade.h"

#include "ActiveLanguage.h"
#include "DatabaseLogging.h"
#include "DatabaseQueries.h"
#include "DatabaseTransaction.h"
#include "SchemaScripts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::app {

namespace {

bool HasTable(const QStringList& tables, const QString& table) {
    return tables.contains(table, Qt::CaseInsensitive);
}

// One statement after the other; on a failure the rest is skipped and the error returned.
QString ExecuteAll(const QSqlDatabase& db, const QStringList& statements) {
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return query.lastError().text();
    }
    return {};
}

// A single statement runs in autocommit mode: on PostgreSQL a failed statement inside an
// open transaction would poison every statement after it. Several run as one transaction, as
// does a step with work of its own.
StepOutcome RunStep(const QSqlDatabase& db, const UpgradeStep& step) {
    if (!step.run && step.statements.size() == 1)
        return {ExecuteAll(db, step.statements)};
    DatabaseTransaction transaction(db);
    if (!transaction.active())
        return {db.lastError().text()};
    StepOutcome outcome = step.run ? step.run(db) : StepOutcome{ExecuteAll(db, step.statements)};
    if (!outcome.error.isEmpty())
        return outcome;
    if (!transaction.commit())
        return {db.lastError().text()};
    return outcome;
}

bool IsPresent(const DatabaseConnection& connection, const UpgradeObject& object) {
    switch (object.kind) {
    case UpgradeObject::Kind::None:
        return false;
    case UpgradeObject::Kind::Table:
        return HasTable(connection.database().tables(QSql::AllTables), object.table);
    case UpgradeObject::Kind::Column:
        return TableColumns(connection, object.table).contains(object.column);
    }
    return false;
}

// The caller reports it to the user (UpgradeReport).
void NoteFailure(UpgradeResult& result, const UpgradeStep& step, const QString& error) {
    qCInfo(lcDb) << "upgrade step failed:" << step.name << ":" << error;
    result.failedSteps << step.name;
    result.failures << step.name + QStringLiteral(": ") + error;
}

} // namespace

QStringList CreateMissingBaseTables(const DatabaseConnection& connection) {
    const QSqlDatabase db = connection.database();
    const QStringList existing = db.tables(QSql::Tables);
    QStringList created;
    for (const BaseTableScript& script : BaseTablesFor(connection.dialect())) {
        if (HasTable(existing, script.table))
            continue;
        DatabaseTransaction transaction(db);
        QString error = ExecuteAll(db, script.statements);
        if (error.isEmpty() && !transaction.commit())
            error = db.lastError().text();
        if (!error.isEmpty()) {
            qCWarning(lcDb) << "cannot create table" << script.table << ":" << error;
            continue;
        }
        created << script.table;
    }
    if (!created.isEmpty())
        qCInfo(lcDb) << "created base tables" << created;
    return created;
}

UpgradeResult UpgradeDatabase(const DatabaseConnection& connection) {
    const QSqlDatabase db = connection.database();
    UpgradeResult result;
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("Select * from T_UpdateClient")))
            return result;
    }
    result.ran = true;
    qCInfo(lcDb) << "upgrading the database";
    // Without a catalogue to ask, a failing step is taken for one whose object is there.
    const bool catalogue = connection.dialect() != SqlDialect::Odbc;
    const QList<UpgradeStep> steps = UpgradeStepsFor(connection.dialect());
    const auto run = [&](const UpgradeStep& step) {
        if (catalogue && IsPresent(connection, step.object))
            return;
        const StepOutcome outcome = RunStep(db, step);
        result.droppedDuplicates += outcome.droppedDuplicates;
        if (outcome.error.isEmpty())
            return;
        if (!catalogue) {
            qCDebug(lcDb) << "upgrade step skipped:" << step.name << ":" << outcome.error;
            return;
        }
        NoteFailure(result, step, outcome.error);
    };
    // The steps after a failed one wait for the next start: a view made now over a column
    // that the failed step should have added would stand in the way of whoever mends it.
    for (const UpgradeStep& step : steps) {
        if (!step.marksUpgraded)
            run(step);
        if (!result.complete())
            return result;
    }
    for (const UpgradeStep& step : steps) {
        if (step.marksUpgraded)
            run(step);
    }
    return result;
}

QStringList UpgradeReport(const UpgradeResult& result) {
    QStringList lines;
    if (!result.complete()) {
        lines << LangText(QStringLiteral("Resource"), QStringLiteral("UpgradeFailed"),
                          QStringLiteral("数据库升级未完成，下次启动时将重试："));
        lines << result.failures;
    }
    if (result.droppedDuplicates > 0) {
        lines << LangText(QStringLiteral("Resource"), QStringLiteral("UpgradeDuplicates"),
                          QStringLiteral("数据库升级时删除的重复考勤记录数：")) +
                     QString::number(result.droppedDuplicates);
    }
    return lines;
}

// Steps that run at every start whose database lacks their object; a failed one is reported
// like the others.
static void RunStartSteps(const DatabaseConnection& connection, const QList<UpgradeStep>& steps,
                          UpgradeResult& result) {
    for (const UpgradeStep& step : steps) {
        if (IsPresent(connection, step.object))
            continue;
        const StepOutcome outcome = RunStep(connection.database(), step);
        if (outcome.error.isEmpty())
            continue;
        NoteFailure(result, step, outcome.error);
    }
}

UpgradeResult PrepareSchema(const DatabaseConnection& connection) {
    CreateMissingBaseTables(connection);
    UpgradeResult result = UpgradeDatabase(connection);
    // The program's own tables, whether or not the shared tables were upgraded.
    RunStartSteps(connection, AddedTableUpgradeSteps(connection.dialect()), result);
    // The indexes wait for a complete upgrade, which makes the tables they are on.
    if (result.complete())
        RunStartSteps(connection, LookupIndexSteps(connection.dialect()), result);
    return result;
}

QList<BaseTableScript> BaseTablesFor(SqlDialect dialect) {
    switch (dialect) {
    case SqlDialect::Sqlite:
        return SqliteBaseTables() + AddedTables(dialect);
    case SqlDialect::PostgreSql:
        return PostgresBaseTables() + AddedTables(dialect);
    case SqlDialect::Odbc:
        return {};
    }
    return {};
}

UpgradeStep CreateStep(const QString& object, QStringList statements) {
    return {QStringLiteral("create ") + object,
            std::move(statements),
            {UpgradeObject::Kind::Table, object, {}},
            {},
            false};
}

UpgradeStep AddColumnStep(const QString& table, const QString& column, QStringList statements) {
    return {QStringLiteral("add %1.%2").arg(table, column),
            std::move(statements),
            {UpgradeObject::Kind::Column, table, column},
            {},
            false};
}

UpgradeStep IndexStep(const QString& what, QStringList statements) {
    return {QStringLiteral("index ") + what, std::move(statements), {}, {}, false};
}

UpgradeStep MarkerStep(QStringList statements) {
    UpgradeStep step = CreateStep(QStringLiteral("T_UpdateClient"), std::move(statements));
    step.marksUpgraded = true;
    return step;
}

QList<UpgradeStep> UpgradeStepsFor(SqlDialect dialect) {
    switch (dialect) {
    case SqlDialect::Sqlite:
        return SqliteUpgradeSteps();
    case SqlDialect::PostgreSql:
        return PostgresUpgradeSteps();
    case SqlDialect::Odbc:
        return AccessUpgradeSteps();
    }
    return {};
}

} // namespace tavrel::app
