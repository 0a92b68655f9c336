#pragma once

#include "DownloadSchedule.h"

#include <QString>
#include <QTime>

namespace tavrel::monitoring {

// How adding a time to the list of scheduled times went.
enum class TimeAddition {
    Added,
    ListFull,      // five times already ("Msg105")
    AlreadyListed, // the time is in the list ("Msg106")
};

// `S_AddClick`: appends `time` ("hh:mm") to `times` ("08:00;12:00"), unless the list holds
// five times or has it already; `times` is unchanged then.
TimeAddition AddScheduleTime(QString& times, const QTime& time);

// `S_OKClick`'s write into `BasePara`: the switch and the times into its row, which is made,
// with `company` as its `Company`, when the table has none. False, with the database's reason,
// when it could not be stored; nothing is stored then.
bool SaveScheduleSetting(const app::DatabaseConnection& database, const ScheduleSetting& setting,
                         const QString& company, QString* error = nullptr);

} // namespace tavrel::monitoring
