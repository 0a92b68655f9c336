#pragma once

#include "records/RecordQuery.h"

#include <QDateTime>
#include <QStringView>

namespace tavrel::records {

// A record time as its parts, the way the export patterns print them. An invalid date gives
// zeros and an invalid time -1, as QDate and QTime report them.
struct RecordTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = -1;
    int minute = -1;
    int second = -1;
};

RecordTimeParts TimePartsOf(const QDateTime& time);

// A time in the one spelling the database stores it in ("yyyy-MM-dd HH:mm:ss"), read by
// position: many times faster than a general date parser, which matters for a year of
// records.
RecordTimeParts StoredTimeParts(QStringView text);

// The values an export writes for one record, looked at where they lie (a ListedRecord, or
// the database's own row buffer) instead of copied: valid until the source moves on.
struct ExportRow {
    QStringView userid;
    QStringView name;
    RecordTimeParts checkTime;
    QStringView sensorid;
    QStringView clientName;
    QStringView checkType;
    QStringView statusText;
    QStringView deptName;
    QStringView duty;
};

ExportRow ExportRowOf(const ListedRecord& record);

} // namespace tavrel::records
