#include "records/ExportRow.h"

namespace tavrel::records {

RecordTimeParts TimePartsOf(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

ExportRow ExportRowOf(const ListedRecord& record) {
    return {record.userid,     record.name,       TimePartsOf(record.checkTime),
            record.sensorid,   record.clientName, record.checkType,
            record.statusText, record.deptName,   record.duty};
}

} // namespace tavrel::records
