/*
 * Gives an SQLite `Checkinout` the `Logid` key by building a copy of the table and putting it in
 * the old one's place. readOldTable gathers the table's spelling, CREATE statement, columns, key
 * flag and index and trigger statements from the catalogue. RebuildCheckinoutWithLogid checks them
 * and builds the new table from the old definition with `Logid` put first. It copies one
 * normalised row per person and second, drops the old table, renames the copy, then replays the
 * companions and the unique index. It reports how many rows were dropped; it relies on the
 * caller's transaction to undo a partial run.
 */
#include "SqliteCheckinoutRebuild.h"

#include "QueryRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tavrel::app {

namespace {

const QString kTemporaryName = QStringLiteral("Checkinout_rebuilt");

QString quoted(const QString& identifier) {
    // Embedded double quotes are doubled, so a"b becomes "a""b" and any spelling can be used as an
    // identifier.
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

struct OldTable {
    QString name;       // as spelt in the database
    QString definition; // its CREATE TABLE statement
    QStringList columns;
    bool hasOwnKey = false;
    QStringList companions; // CREATE INDEX / CREATE TRIGGER statements on the table
};

// Returns an empty string on success and the error text otherwise. The name is matched
// case-insensitively, and `table.name` keeps the spelling the database has.
QString readOldTable(const QSqlDatabase& db, OldTable& table) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                   "AND lower(name) = 'checkinout'")) ||
        !query.next())
        return QStringLiteral("table Checkinout not found: ") + query.lastError().text();
    table.name = query.value(0).toString();
    table.definition = query.value(1).toString();

    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name))))
        return query.lastError().text();
    while (query.next()) {
        table.columns << query.value(1).toString();
        // Column 5 of table_info is the column's position in the primary key, 0 when it is not
        // part of it; any key column sets the flag.
        table.hasOwnKey = table.hasOwnKey || query.value(5).toInt() > 0;
    }
    if (!AllRowsRead(query))
        return query.lastError().text();

    // Automatic indexes of UNIQUE constraints have no statement: the definition brings them.
    if (!query.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', "
                                   "'trigger') AND lower(tbl_name) = 'checkinout' AND sql IS NOT "
                                   "NULL ORDER BY type, rowid")))
        return query.lastError().text();
    // Ordering by type then rowid yields the indexes before the triggers, each in the order they
    // were created.
    while (query.next())
        table.companions << query.value(0).toString();
    if (!AllRowsRead(query))
        return query.lastError().text();
    return {};
}

// The column as it is copied into the rebuilt table.
QString copiedValue(const QString& column) {
    const QString name = quoted(column);
    const QString lower = column.toLower();
    // strftime returns NULL for text it cannot parse, so coalesce keeps that text unchanged;
    // parsable text loses any fraction of a second, and non-text values are copied as they are.
    if (lower == QLatin1String("checktime")) {
        return QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN coalesce(strftime('%Y-%m-%d "
                              "%H:%M:%S', %1), %1) ELSE %1 END")
            .arg(name);
    }
    // A NULL or blank value becomes 0; any other value, including a non-zero number, is copied
    // unchanged.
    if (lower == QLatin1String("worktype") || lower == QLatin1String("attflag") ||
        lower == QLatin1String("checked")) {
        return QStringLiteral("CASE WHEN %1 IS NULL OR trim(%1) = '' THEN 0 ELSE %1 END").arg(name);
    }
    return name;
}

// Returns -1 and sets `error` when the count cannot be read.
int countRows(const QSqlDatabase& db, const QString& table, QString& error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))) ||
        !query.next()) {
        error = query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}

} // namespace

StepOutcome RebuildCheckinoutWithLogid(const QSqlDatabase& db, const QString& uniqueIndex) {
    OldTable old;
    if (QString error = readOldTable(db, old); !error.isEmpty())
        return {error};
    if (!old.columns.contains(QStringLiteral("Userid"), Qt::CaseInsensitive) ||
        !old.columns.contains(QStringLiteral("CheckTime"), Qt::CaseInsensitive))
        return {QStringLiteral("table Checkinout has no Userid or no CheckTime column")};
    // The record number must be the table's key to number itself; a table keyed otherwise
    // has to be changed by its administrator first.
    if (old.hasOwnKey)
        return {QStringLiteral("table Checkinout has a primary key of its own, so Logid cannot "
                               "become its key; replace the key by a unique index")};
    // Everything after the first parenthesis is the old column list and constraints with the
    // closing parenthesis. Prefixing it turns "CREATE TABLE Checkinout (Userid …)" into "CREATE
    // TABLE Checkinout_rebuilt (Logid INTEGER PRIMARY KEY AUTOINCREMENT, Userid …)".
    const qsizetype open = old.definition.indexOf(u'(');
    if (open < 0)
        return {QStringLiteral("the definition of table Checkinout cannot be read")};

    QStringList values;
    QStringList names;
    for (const QString& column : old.columns) {
        names << quoted(column);
        values << copiedValue(column);
    }
    // Rows are grouped by the normalised time, so two texts that differ only in a fraction of a
    // second count as one second.
    const QString time = copiedValue(QStringLiteral("CheckTime"));
    QString error;
    // The count is taken before anything changes; its error is checked only once the statements
    // are built.
    const int before = countRows(db, old.name, error);
    const QStringList statements = {
        QStringLiteral("CREATE TABLE %1 (Logid INTEGER PRIMARY KEY AUTOINCREMENT, %2")
            .arg(kTemporaryName, old.definition.mid(open + 1)),
        // The first row of a person at one second stays, in the order they were stored.
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE rowid IN (SELECT min(rowid) "
                       "FROM %4 GROUP BY \"Userid\", %5) ORDER BY rowid")
            .arg(kTemporaryName, names.join(QStringLiteral(", ")),
                 values.join(QStringLiteral(", ")), quoted(old.name), time),
        QStringLiteral("DROP TABLE %1").arg(quoted(old.name)),
        // Views that name the table keep naming it: it is the same name again at the end.
        QStringLiteral("PRAGMA legacy_alter_table = ON"),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kTemporaryName, quoted(old.name)),
        QStringLiteral("PRAGMA legacy_alter_table = OFF"),
    };
    QSqlQuery query(db);
    if (before < 0)
        return {error};
    // Dropping the old table removed its indexes and triggers, so they are recreated on the
    // renamed table. The unique index comes last, when no duplicates are left to refuse it.
    for (const QString& statement : statements + old.companions + QStringList{uniqueIndex}) {
        if (!query.exec(statement)) {
            query.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            // Only the words before the first parenthesis name the statement, e.g. "CREATE TABLE
            // Checkinout_rebuilt: reason".
            return {statement.section(u'(', 0, 0).trimmed() + QStringLiteral(": ") +
                    query.lastError().text()};
        }
    }
    const int after = countRows(db, old.name, error);
    if (after < 0)
        return {error};
    // Rows dropped as duplicates: 10 rows before and 8 after gives 2.
    return {QString(), before - after};
}

} // namespace tavrel::app
