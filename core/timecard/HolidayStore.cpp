/*
 * Reads and changes the holiday table, which stores dates as ISO text, whose text order matches
 * date order, so the range query's >= and <= bounds select by date. Adding and deleting each run
 * inside a transaction that is committed only after the write succeeded. Their result then goes to
 * Audited together with a description of the change. The two readers return nothing when a
 * statement fails, so an empty list and a failure stay distinct.
 */
#include "timecard/HolidayStore.h"

#include "app/DatabaseTransaction.h"
#include "timecard/TimecardSql.h"

namespace tavrel::timecard {

namespace {

QString DateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

} // namespace

std::optional<std::vector<Holiday>> LoadHolidays(const app::DatabaseConnection& db) {
    QSqlQuery query(db.database());
    if (!RunStatement(query,
                      QStringLiteral("SELECT HolidayDate, HolidayName FROM TimecardHoliday "
                                     "ORDER BY HolidayDate"),
                      {}, nullptr))
        return std::nullopt;
    std::vector<Holiday> holidays;
    while (query.next())
        holidays.push_back(
            {QDate::fromString(query.value(0).toString(), Qt::ISODate), query.value(1).toString()});
    return holidays;
}

std::optional<QSet<QDate>> HolidayDates(const app::DatabaseConnection& db, const QDate& from,
                                        const QDate& to) {
    QSqlQuery query(db.database());
    if (!RunStatement(query,
                      QStringLiteral("SELECT HolidayDate FROM TimecardHoliday WHERE HolidayDate "
                                     ">= ? AND HolidayDate <= ?"),
                      {DateText(from), DateText(to)}, nullptr))
        return std::nullopt;
    QSet<QDate> dates;
    while (query.next())
        dates.insert(QDate::fromString(query.value(0).toString(), Qt::ISODate));
    return dates;
}

namespace {

StoreResult StoreHoliday(const app::DatabaseConnection& db, const Holiday& holiday) {
    StoreResult result;
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery query(db.database());
    if (!RunStatement(query, QStringLiteral("SELECT 1 FROM TimecardHoliday WHERE HolidayDate = ?"),
                      {DateText(holiday.date)}, &result))
        return result;
    // A row already exists for this date. The duplicate is reported as Exists with the date, and
    // no insert or commit is made.
    if (query.next())
        return {StoreOutcome::Exists, DateText(holiday.date), {}};
    // A commit is tried only after a successful insert. A failed insert keeps the error that
    // RunStatement wrote into result. A failed commit replaces result with the connection's last
    // error.
    if (RunStatement(query,
                     QStringLiteral("INSERT INTO TimecardHoliday (HolidayDate, HolidayName) "
                                    "VALUES (?, ?)"),
                     {DateText(holiday.date), holiday.name}, &result) &&
        !transaction.commit())
        result = {StoreOutcome::DatabaseError, {}, db.database().lastError()};
    return result;
}

StoreResult RemoveHoliday(const app::DatabaseConnection& db, const QDate& date) {
    StoreResult result;
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery query(db.database());
    if (!RunStatement(query, QStringLiteral("DELETE FROM TimecardHoliday WHERE HolidayDate = ?"),
                      {DateText(date)}, &result))
        return result;
    // No row had this date, so nothing is committed and the date is named in the NotFound result.
    if (query.numRowsAffected() == 0)
        return {StoreOutcome::NotFound, DateText(date), {}};
    if (!transaction.commit())
        result = {StoreOutcome::DatabaseError, {}, db.database().lastError()};
    return result;
}

} // namespace

StoreResult AddHoliday(const app::DatabaseConnection& db, const Holiday& holiday) {
    // StoreHoliday runs completely before Audited is entered, because it is an argument. Audited
    // only receives its finished result.
    return Audited(db, QStringLiteral("holiday add ") + DateText(holiday.date),
                   StoreHoliday(db, holiday));
}

StoreResult DeleteHoliday(const app::DatabaseConnection& db, const QDate& date) {
    return Audited(db, QStringLiteral("holiday delete ") + DateText(date), RemoveHoliday(db, date));
}

} // namespace tavrel::timecard
