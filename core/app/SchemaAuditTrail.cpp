// The audit trail's table and what guards it: rows are only ever added (the database refuses
// changes, removals, replacements and emptying the table), and each row carries the hash that
// chains it to the row before it. A trail made before the chain gets it at the next start:
// its rows are hashed as they stand then, oldest first, so from then on a change to any of
// them shows; what they held before that start cannot be vouched for.
#include "DatabaseLogging.h"
#include "QueryRows.h"
#include "SchemaScripts.h"
#include "audit/AuditChain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tavrel::app {

namespace {

// Times are "yyyy-MM-ddTHH:mm:ss+hh:mm" text (older rows "yyyy-MM-dd HH:mm:ss"): either
// sorts and compares by day as text.
const char* const kAuditColumns = R"(
EventTime varchar(32) NOT NULL,
Program varchar(20) NOT NULL,
OsUser varchar(64),
Operation varchar(100) NOT NULL,
Terminals varchar(250),
Result varchar(250),
RowHash varchar(64)))";

const char* const kAuditTimeIndex =
    "CREATE INDEX IF NOT EXISTS AuditTrail_EventTime ON AuditTrail (EventTime)";

const QString kTable = QStringLiteral("AuditTrail");
const QString kHashColumn = QStringLiteral("RowHash");

QString sqliteRefusal(const char* name, const char* event, const char* condition = "") {
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON AuditTrail %3BEGIN SELECT "
                          "RAISE(ABORT, 'the audit trail is not editable'); END")
        .arg(QLatin1String(name), QLatin1String(event), QLatin1String(condition));
}

QString noUpdate(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite
               ? sqliteRefusal("AuditTrail_NoUpdate", "UPDATE")
               : QStringLiteral("CREATE RULE AuditTrail_NoUpdate AS ON UPDATE TO AuditTrail DO "
                                "INSTEAD NOTHING");
}

// Before the rows are hashed: what stands in the way of writing their hashes, and what the
// guards made next would meet.
QStringList dropGuards(SqlDialect dialect) {
    if (dialect == SqlDialect::Sqlite)
        return {QStringLiteral("DROP TRIGGER IF EXISTS AuditTrail_NoUpdate"),
                QStringLiteral("DROP TRIGGER IF EXISTS AuditTrail_NoReplace")};
    return {QStringLiteral("DROP RULE IF EXISTS AuditTrail_NoUpdate ON AuditTrail"),
            QStringLiteral("DROP TRIGGER IF EXISTS AuditTrail_NoTruncate ON AuditTrail")};
}

// What the older trail lacked: SQLite's `INSERT OR REPLACE` removes the row it replaces
// without firing a delete trigger, and PostgreSQL's TRUNCATE passes by rules.
QStringList replacementGuards(SqlDialect dialect) {
    if (dialect == SqlDialect::Sqlite)
        return {sqliteRefusal("AuditTrail_NoReplace", "INSERT",
                              "WHEN EXISTS (SELECT 1 FROM AuditTrail WHERE Logid = NEW.Logid) ")};
    return {QStringLiteral("CREATE OR REPLACE FUNCTION AuditTrail_Refuse() RETURNS trigger "
                           "LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'the audit trail is not "
                           "editable'; END$$"),
            QStringLiteral("CREATE TRIGGER AuditTrail_NoTruncate BEFORE TRUNCATE ON AuditTrail "
                           "FOR EACH STATEMENT EXECUTE PROCEDURE AuditTrail_Refuse()")};
}

bool hasHashColumn(const QSqlDatabase& db, SqlDialect dialect) {
    return db.record(dialect == SqlDialect::PostgreSql ? kTable.toLower() : kTable)
        .contains(kHashColumn);
}

// Hashes the rows there are, oldest first, each onto the one before.
QString chainRows(const QSqlDatabase& db) {
    QSqlQuery rows(db);
    if (!rows.exec(QStringLiteral("SELECT Logid, %1 FROM AuditTrail ORDER BY Logid")
                       .arg(QString::fromLatin1(audit::kAuditChainColumns))))
        return rows.lastError().text();
    std::vector<std::pair<qint64, audit::AuditRowText>> read;
    while (rows.next())
        read.push_back(
            {rows.value(0).toLongLong(),
             {rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString(),
              rows.value(4).toString(), rows.value(5).toString(), rows.value(6).toString()}});
    if (!AllRowsRead(rows))
        return rows.lastError().text();
    rows.finish();
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE AuditTrail SET RowHash = ? WHERE Logid = ?"));
    QString previous;
    for (const auto& [logid, row] : read) {
        previous = audit::AuditRowHash(row, previous);
        update.addBindValue(previous);
        update.addBindValue(logid);
        if (!update.exec())
            return update.lastError().text();
    }
    return {};
}

StepOutcome addChain(const QSqlDatabase& db, SqlDialect dialect) {
    QSqlQuery query(db);
    // Two programs starting at once: the second waits here and then finds the work done.
    if (dialect == SqlDialect::PostgreSql &&
        !query.exec(QStringLiteral("LOCK TABLE AuditTrail IN ACCESS EXCLUSIVE MODE")))
        return {query.lastError().text()};
    if (hasHashColumn(db, dialect))
        return {};
    QStringList statements =
        QStringList{QStringLiteral("ALTER TABLE AuditTrail ADD COLUMN RowHash varchar(64)")} +
        dropGuards(dialect);
    if (dialect == SqlDialect::PostgreSql)
        statements << QStringLiteral("ALTER TABLE AuditTrail ALTER COLUMN EventTime TYPE "
                                     "varchar(32)");
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return {query.lastError().text()};
    }
    if (const QString error = chainRows(db); !error.isEmpty())
        return {error};
    for (const QString& statement : QStringList{noUpdate(dialect)} + replacementGuards(dialect)) {
        if (!query.exec(statement))
            return {query.lastError().text()};
    }
    qCInfo(lcDb) << "the audit trail's rows are chained by their hashes from now on";
    return {};
}

} // namespace

BaseTableScript AuditTrailScript(SqlDialect dialect) {
    const QString columns = QString::fromLatin1(kAuditColumns);
    const QString table =
        dialect == SqlDialect::Sqlite
            ? QStringLiteral("CREATE TABLE AuditTrail (\nLogid INTEGER PRIMARY KEY AUTOINCREMENT,")
            : QStringLiteral("CREATE TABLE AuditTrail (\nLogid integer GENERATED BY DEFAULT AS "
                             "IDENTITY PRIMARY KEY,");
    const QString deletion =
        dialect == SqlDialect::Sqlite
            ? sqliteRefusal("AuditTrail_NoDelete", "DELETE")
            : QStringLiteral("CREATE RULE AuditTrail_NoDelete AS ON DELETE TO AuditTrail DO "
                             "INSTEAD NOTHING");
    return {kTable, QStringList{table + columns, QString::fromLatin1(kAuditTimeIndex),
                                noUpdate(dialect), deletion} +
                        replacementGuards(dialect)};
}

QList<UpgradeStep> AddedTableUpgradeSteps(SqlDialect dialect) {
    if (dialect == SqlDialect::Odbc)
        return {};
    UpgradeStep chain = AddColumnStep(kTable, kHashColumn, {});
    chain.name = QStringLiteral("chain the audit trail");
    chain.run = [dialect](const QSqlDatabase& db) { return addChain(db, dialect); };
    return {chain, NameDefaultStatusesStep()};
}

} // namespace tavrel::app
