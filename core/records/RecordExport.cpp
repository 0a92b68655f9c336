/*
 * Writes a record range to a file through a cursor and a writer. The connection overload builds a
 * cursor for the masked fields and hands off to the cursor overload. That overload checks the
 * field mask, opens the cursor and reads the first record before it opens the writer. It then
 * streams rows until the cursor ends, the stop flag is raised or a write fails. A read error found
 * after the walk, or a failing finish, makes the result a failure; ok is set only after finish
 * succeeds.
 */
#include "records/RecordExport.h"

#include "records/ExportCursor.h"
#include "records/ExportFields.h"
#include "records/ExportLogging.h"
#include "records/ExportMessages.h"
#include "records/ExportWriter.h"

namespace tavrel::records {

ExportResult ExportRecords(const app::DatabaseConnection& connection, const RecordRange& range,
                           const ExportSettings& settings, const QString& fileName,
                           const std::atomic<bool>* stop, const ExportProgress& progress) {
    const std::unique_ptr<ExportCursor> cursor =
        MakeExportCursor(connection, settings.fieldMask & kAllExportFields);
    return ExportRecords(*cursor, range, settings, fileName, stop, progress);
}

ExportResult ExportRecords(ExportCursor& cursor, const RecordRange& range,
                           const ExportSettings& settings, const QString& fileName,
                           const std::atomic<bool>* stop, const ExportProgress& progress) {
    ExportResult result;
    // Bits outside kAllExportFields are dropped, so a mask holding only unknown bits counts as
    // empty and is refused before the cursor is opened.
    if ((settings.fieldMask & kAllExportFields) == 0) {
        result.error = NoFieldsMessage();
        return result;
    }
    const ExportSettings used = [&] {
        ExportSettings copy = settings;
        copy.fieldMask &= kAllExportFields;
        return copy;
    }();

    if (!cursor.open(range)) {
        result.error = cursor.error();
        return result;
    }
    // The first record is read before the file is touched: a range without records is
    // refused and leaves the file of an earlier export as it was.
    bool more = cursor.next();
    if (!more) {
        // next() returning false with no cursor error means an empty range; a set error is
        // reported instead of the no-records message.
        result.error = cursor.error().isEmpty() ? NoRecordsMessage() : cursor.error();
        return result;
    }
    const std::unique_ptr<ExportWriter> writer = MakeExportWriter(used);
    if (!writer->open(fileName, ExportHeadings(used.fieldMask))) {
        result.error = writer->error();
        qCWarning(lcExport) << "cannot create" << fileName << ":" << result.error;
        return result;
    }
    for (; more; more = cursor.next()) {
        // Tested before each row, so a stop raised after the last row still lets the loop end
        // normally and the file be finished.
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        if (!writer->writeRow(cursor.row())) {
            result.error = writer->error();
            qCWarning(lcExport) << "cannot write" << fileName << ":" << result.error;
            return result;
        }
        ++result.records;
        if (progress)
            progress(result.records);
    }
    // A query that broke off part-way is a failure, not a short file passed off as complete.
    if (!cursor.error().isEmpty()) {
        result.error = cursor.error();
        return result;
    }
    if (!writer->finish()) {
        result.error = writer->error();
        qCWarning(lcExport) << "cannot finish" << fileName << ":" << result.error;
        return result;
    }
    result.ok = true;
    qCInfo(lcExport) << "exported" << result.records << "records to" << fileName
                     << (result.stopped ? "(stopped)" : "");
    return result;
}

} // namespace tavrel::records
