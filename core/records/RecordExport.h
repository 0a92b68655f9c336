#pragma once

#include "app/DatabaseConnection.h"
#include "records/ExportSettings.h"
#include "records/RecordQuery.h"

#include <QString>
#include <atomic>
#include <functional>

namespace tavrel::records {

class ExportCursor;

struct ExportResult {
    bool ok = false;      // the file is complete (or holds what was written before a stop)
    bool stopped = false; // the stop flag ended the walk early
    qint64 records = 0;   // records written
    QString error;        // why it failed
};

// Called after each record with the number written so far.
using ExportProgress = std::function<void(qint64 written)>;

// Writes the records of the range to fileName in the settings' format, walking the query
// once, record by record. The stop flag is tested before each record; a stopped export keeps
// what it wrote. A range without records is refused with the "no records" message, and a
// failure of any kind leaves an earlier file of that name untouched. The file name is
// used as given (see ExportFileName).
ExportResult ExportRecords(const app::DatabaseConnection& connection, const RecordRange& range,
                           const ExportSettings& settings, const QString& fileName,
                           const std::atomic<bool>* stop = nullptr,
                           const ExportProgress& progress = {});
// The same through a cursor made for the settings' field mask and not yet opened: the way
// the records are read does not change a byte of the file.
ExportResult ExportRecords(ExportCursor& cursor, const RecordRange& range,
                           const ExportSettings& settings, const QString& fileName,
                           const std::atomic<bool>* stop = nullptr,
                           const ExportProgress& progress = {});

} // namespace tavrel::records
