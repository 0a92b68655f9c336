#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/StoreResult.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tavrel::timecard {

// The longest holiday name, as its column takes it.
inline constexpr qsizetype kMaxHolidayName = 50;

struct Holiday {
    QDate date;
    QString name;
};

// In date order; nothing on a database failure.
std::optional<std::vector<Holiday>> LoadHolidays(const app::DatabaseConnection& db);
// The dates alone, from `from` to `to`.
std::optional<QSet<QDate>> HolidayDates(const app::DatabaseConnection& db, const QDate& from,
                                        const QDate& to);

// Each leaves an audit row when it lands.
StoreResult AddHoliday(const app::DatabaseConnection& db, const Holiday& holiday);
StoreResult DeleteHoliday(const app::DatabaseConnection& db, const QDate& date);

} // namespace tavrel::timecard
