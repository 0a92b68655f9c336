#include "SchemaUpgrade.h"

#include "DatabaseLogging.h"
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
// open transaction would poison every statement after it. Several run as one transaction.
QString RunStep(const QSqlDatabase& db, const QStringList& statements) {
    if (statements.size() == 1)
        return ExecuteAll(db, statements);
    DatabaseTransaction transaction(db);
    if (!transaction.active())
        return db.lastError().text();
    const QString error = ExecuteAll(db, statements);
    if (!error.isEmpty())
        return error;
    return transaction.commit() ? QString() : db.lastError().text();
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
    for (const UpgradeStep& step : UpgradeStepsFor(connection.dialect())) {
        const QString error = RunStep(db, step.statements);
        if (error.isEmpty())
            continue;
        qCDebug(lcDb) << "upgrade step skipped:" << step.name << ":" << error;
        result.failedSteps << step.name;
    }
    return result;
}

UpgradeResult PrepareSchema(const DatabaseConnection& connection) {
    CreateMissingBaseTables(connection);
    return UpgradeDatabase(connection);
}

QList<BaseTableScript> BaseTablesFor(SqlDialect dialect) {
    switch (dialect) {
    case SqlDialect::Sqlite:
        return SqliteBaseTables();
    case SqlDialect::PostgreSql:
        return PostgresBaseTables();
    case SqlDialect::Odbc:
        return {};
    }
    return {};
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
