/*
 * Edits and stores the automatic download schedule. AddScheduleTime grows the ";"-joined time list
 * in memory, and SaveScheduleSetting writes the switch and the list into the single `BasePara` row
 * inside a transaction. An audit line is then appended for the attempt, whether the store worked
 * or not.
 */
#include "ScheduleSettingSave.h"

#include "app/DatabaseTransaction.h"
#include "audit/AuditTrail.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::monitoring {
namespace {

// Five "hh:mm" of 5 characters each plus 4 separators: 5 × 5 + 4 = 29.
constexpr qsizetype kFullListLength = 29; // five "hh:mm" joined by ";"

bool Fail(const QSqlQuery& query, QString* error) {
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

TimeAddition AddScheduleTime(QString& times, const QTime& time) {
    // The list counts as full only at exactly 29 characters, which five well-formed times produce.
    if (times.size() == kFullListLength)
        return TimeAddition::ListFull;
    const QString added = time.toString(QStringLiteral("hh:mm"));
    // A substring test: "12:00" is found in "08:00;12:00", and the list is left unchanged.
    if (times.contains(added))
        return TimeAddition::AlreadyListed;
    // Adding 12:00 turns "" into "12:00" and "08:00" into "08:00;12:00".
    times = times.isEmpty() ? added : times + QLatin1Char(';') + added;
    return TimeAddition::Added;
}

static bool storeScheduleSetting(const app::DatabaseConnection& database,
                                 const ScheduleSetting& setting, const QString& company,
                                 QString* error) {
    app::DatabaseTransaction transaction(database.database());
    QSqlQuery query(database.database());
    if (!query.exec(QStringLiteral("Select count(*) from BasePara")) || !query.next())
        return Fail(query, error);
    // With no row yet, an insert creates it and only then is `Company` set; an existing row keeps
    // its company.
    const bool hasRow = query.value(0).toInt() > 0;
    // The table holds one row; should another have crept in, every row says the same, so
    // whichever a reader takes first is right.
    query.prepare(hasRow ? QStringLiteral("Update BasePara set IsAutoDownRec=:IsAutoDownRec, "
                                          "DownRecTime=:DownRecTime")
                         : QStringLiteral("Insert into BasePara(Company, IsAutoDownRec, "
                                          "DownRecTime) values(:Company, :IsAutoDownRec, "
                                          ":DownRecTime)"));
    if (!hasRow)
        query.bindValue(QStringLiteral(":Company"), company);
    query.bindValue(QStringLiteral(":IsAutoDownRec"), setting.enabled);
    query.bindValue(QStringLiteral(":DownRecTime"), setting.times);
    if (!query.exec())
        return Fail(query, error);
    // A failed commit reports the connection's error, because the statement itself succeeded.
    if (!transaction.commit()) {
        if (error)
            *error = database.database().lastError().text();
        return false;
    }
    return true;
}

bool SaveScheduleSetting(const app::DatabaseConnection& database, const ScheduleSetting& setting,
                         const QString& company, QString* error) {
    QString failure;
    const bool stored = storeScheduleSetting(database, setting, company, &failure);
    // The audit line is written for failures too. With the switch off and no times, "schedule
    // times off " is trimmed to "schedule times off".
    audit::AppendAudit(
        database,
        QStringLiteral("schedule times %1 %2")
            .arg(setting.enabled ? QStringLiteral("on") : QStringLiteral("off"), setting.times)
            .trimmed(),
        {}, audit::ResultText(stored, failure));
    if (error)
        *error = failure;
    return stored;
}

} // namespace tavrel::monitoring
