/*
 * Holds field-engineer operations against one terminal session: a single test read of new records,
 * writing one record, and writing every stored record back. Write-backs build an attendance record
 * with WrittenRecord, which yields nothing when the seconds encoding cannot carry the time.
 * WriteRecord then sends it and accepts only a reply that carries no data. ReadOneNewBlock reads
 * the counts first and requests one block of new records. It has the job's storage store that
 * block and make it durable, then marks as read only what was received.
 */
#include "RecordMaintenance.h"

#include "RecordCounts.h"
#include "RecordLogging.h"
#include "RecordMessages.h"
#include "app/QueryRows.h"
#include "protocol/CommandCodes.h"
#include "protocol/RecordTime.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::records {
namespace {

const QString kSelectAllRecords =
    QStringLiteral("Select Userid,CheckTime from Checkinout order by Logid");
// How a written-back record says it was taken: fingerprint 1, status 0, no work code.
constexpr std::uint8_t kWrittenAttFlag = 1;
const QString kStoredTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The record a write-back sends; none for a time the seconds encoding cannot carry.
std::optional<protocol::AttendanceRecord> WrittenRecord(std::uint64_t userid,
                                                        const QDateTime& time) {
    const auto encoded = protocol::EncodeRecordTime(time, protocol::RecordTimeEncoding::Seconds);
    if (!encoded)
        return std::nullopt;
    protocol::AttendanceRecord record;
    record.userid = userid;
    record.checkTime = *encoded;
    record.attFlag = kWrittenAttFlag;
    return record;
}

bool WriteRecord(terminal::TerminalSession& session, const protocol::AttendanceRecord& record) {
    protocol::ReplyFrame reply;
    return session.request(protocol::Command::WriteRecord, protocol::EncodeAttendanceRecord(record),
                           reply) &&
           reply.data().isEmpty();
}

} // namespace

bool ReadOneNewBlock(terminal::TerminalSession& session, RecordJob& job) {
    const auto counts = ReadRecordCounts(session, job.quiet());
    if (!counts)
        return false;
    if (counts->NewRecordCount <= 0) {
        if (!job.quiet())
            session.writeResult(kNoNewRecords.text());
        return true;
    }
    protocol::ReplyFrame reply;
    const bool answered = session.request(
        protocol::Command::ReadRecords,
        protocol::EncodeRecordReadRequest(protocol::RecordRead::FirstOfNew,
                                          std::uint8_t(protocol::kMaxRecordsPerBlock)),
        reply);
    if (!answered) {
        if (!job.quiet())
            session.writeResult(kBlockFailed.text());
        return false;
    }
    const QByteArrayView data = reply.data();
    // The block's first byte is the record count the terminal claims; an empty reply claims zero
    // and is still handed to storage.
    const int claimed = data.isEmpty() ? 0 : std::uint8_t(data[0]);
    const BlockStoreResult stored = job.storage.StoreRecordBlock(session, data, claimed);
    // Records are marked read only after they are stored and made durable; this failure is
    // reported even in quiet mode, and nothing is marked.
    if (!stored.stored || !job.storage.makeDurable()) {
        session.writeResult(kBlockFailed.text());
        return false;
    }
    return MarkRecordsRead(session, stored.received);
}

bool WriteRecordToTerminal(terminal::TerminalSession& session, std::uint64_t userid,
                           const QDateTime& time) {
    const auto record = WrittenRecord(userid, time);
    return record && WriteRecord(session, *record);
}

bool RestoreRecordsToTerminal(terminal::TerminalSession& session, RecordJob& job) {
    QSqlQuery query(job.storage.connection().database());
    if (!query.exec(kSelectAllRecords)) {
        qCWarning(lcRecords) << "cannot read the stored records:" << query.lastError().text();
        return false;
    }
    struct Row {
        std::uint64_t userid;
        QDateTime time;
    };
    std::vector<Row> rows;
    // All rows are collected first, so the query is finished before the first request goes to the
    // terminal.
    while (query.next()) {
        bool number = false;
        // A personnel number that is not a plain unsigned number, such as one holding letters,
        // cannot go into the record and is skipped with a warning.
        const std::uint64_t userid = query.value(0).toString().trimmed().toULongLong(&number);
        if (!number) {
            qCWarning(lcRecords) << "personnel number" << query.value(0).toString()
                                 << "cannot be written to a terminal; skipped";
            continue;
        }
        rows.push_back({userid, StoredRecordTime(query.value(1))});
    }
    if (!app::AllRowsRead(query)) {
        qCWarning(lcRecords) << "cannot read the stored records:" << query.lastError().text();
        return false;
    }
    query.finish();
    job.setProgress(0, int(rows.size()));
    int written = 0;
    for (const Row& row : rows) {
        // Checked before each write, so a stopped session ends the restore with false and leaves
        // the records already written in the terminal.
        if (!session.running())
            return false;
        if (const auto record = WrittenRecord(row.userid, row.time)) {
            if (!WriteRecord(session, *record))
                return false;
        } else {
            // One record out of the terminal's range must not keep the others from it.
            session.writeResult(kUnwritableRecordTime.text() + QString::number(row.userid) + u' ' +
                                row.time.toString(kStoredTimeText));
        }
        job.setProgress(++written, int(rows.size()));
    }
    return true;
}

} // namespace tavrel::records
