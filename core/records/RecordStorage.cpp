/*
 * Stores downloaded record blocks into `Checkinout`, either by queuing whole blocks to a storage
 * thread with its own SQLite connection or by inserting their rows in turn on the shared
 * connection. Rows stored in turn are grouped into one transaction (`m_group`) for up to
 * `m_groupWindow`, with each block inside a savepoint, so a failing block is rolled back while the
 * blocks before it stay; with a zero window every block is its own transaction. Records newly
 * inserted while a monitor is attached wait in `m_uncommitted` and reach it only after commitGroup
 * commits. commitBlocks waits for the thread and commits the group, and makeDurable adds the
 * synced commit on SQLite.
 */
#include "RecordStorage.h"

#include "RecordLogging.h"
#include "SqliteDurability.h"
#include "app/DatabaseTransaction.h"
#include "app/TerminalRecord.h"
#include "protocol/RecordTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace tavrel::records {
namespace {

// The savepoint around one block inside a group; used only while `m_groupWindow` is not zero.
// ROLLBACK TO leaves the savepoint open, so dropping a block runs RELEASE after it.
const QString kBeginBlock = QStringLiteral("SAVEPOINT block");
const QString kKeepBlock = QStringLiteral("RELEASE block");
const QString kDropBlock = QStringLiteral("ROLLBACK TO block");
// The text form SQLite hands back; StoredRecordTime parses non-date-time values with it.
const QString kStoredTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Index 0 is the count byte, so records start at 1; a trailing part shorter than one record is
// ignored, and empty data or a lone count byte gives no records.
std::vector<protocol::AttendanceRecord> WholeRecords(QByteArrayView blockData) {
    std::vector<protocol::AttendanceRecord> records;
    for (qsizetype at = 1; at + protocol::kAttendanceRecordSize <= blockData.size();
         at += protocol::kAttendanceRecordSize)
        records.push_back(protocol::DecodeAttendanceRecord(
            blockData.sliced(at, protocol::kAttendanceRecordSize)));
    return records;
}

} // namespace

// A date-time value keeps its date and clock fields and is only relabelled UTC, not converted;
// text that does not match the format gives an invalid time.
QDateTime StoredRecordTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return QDateTime(time.date(), time.time(), Qt::UTC);
    }
    QDateTime time = QDateTime::fromString(value.toString(), kStoredTimeFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The group window is non-zero only on SQLite; other dialects commit each block on its own.
RecordStorage::RecordStorage(const app::DatabaseConnection& connection, app::StatusTable statuses)
    : m_connection(connection), m_statuses(std::move(statuses)), m_writer(connection),
      m_groupWindow(connection.dialect() == app::SqlDialect::Sqlite
                        ? kBlockGroupWindow
                        : std::chrono::milliseconds(0)) {
    // When the read fails, `m_recStatusRead` stays false and StoreRecordBlock refuses every block.
    // Lookups use the serial number in decimal, so a `Clientid` matches only when it equals that
    // text after trimming.
    if (const auto rows = app::ReadTerminalRecordStatus(connection)) {
        for (const app::TerminalRecordStatus& row : *rows)
            m_recStatus.insert(row.clientid.trimmed(), row.recStatus);
        m_recStatusRead = true;
    }
}

// Commits the pending group and the thread's blocks, so records stored but not yet committed are
// kept rather than dropped with the transaction.
RecordStorage::~RecordStorage() {
    commitBlocks();
}

// The group is committed first; on other dialects that commit is all there is. With a storage
// thread, its own connection does the synced commit.
bool RecordStorage::makeDurable() {
    if (!commitBlocks())
        return false;
    if (m_connection.dialect() != app::SqlDialect::Sqlite)
        return true;
    if (m_storeThread)
        return m_storeThread->makeDurable();
    return MakeSqliteDurable(m_connection.database());
}

// A terminal forced on duty stores 0 and one forced off duty stores 1; an unlisted terminal or any
// other rule keeps the reported status.
int RecordStorage::effectiveStatus(std::int64_t serialNo, int reportedStatus) const {
    switch (m_recStatus.value(QString::number(serialNo), app::kRecStatusAsReported)) {
    case app::kRecStatusOnDuty:
        return 0;
    case app::kRecStatusOffDuty:
        return 1;
    default:
        return reportedStatus;
    }
}

// Started at most once: a thread that cannot start is not tried again for this storage. A block of
// more than `mostRows()` records goes in turn even while the thread runs.
BlockStoreThread* RecordStorage::storeThread(qsizetype records) {
    if (m_monitor || m_connection.dialect() != app::SqlDialect::Sqlite)
        return nullptr;
    if (!m_storeThreadTried) {
        m_storeThreadTried = true;
        // A database in memory cannot be opened a second time.
        const QString file = m_connection.database().databaseName();
        // An empty name, ":memory:" and "file:" URIs cannot be reopened by a second connection.
        if (!file.isEmpty() && file != QLatin1String(":memory:") &&
            !file.startsWith(QLatin1String("file:"))) {
            m_storeThread = std::make_unique<BlockStoreThread>(file, m_groupWindow);
            if (!m_storeThread->available())
                m_storeThread.reset();
        }
    }
    return m_storeThread && records <= m_storeThread->mostRows() ? m_storeThread.get() : nullptr;
}

// The cache key covers everything the rules depend on: a new terminal, encoding or client number
// builds a new set. Each `checkType` slot is indexed by the reported status and already holds the
// forced status's character.
std::shared_ptr<const BlockRowRules> RecordStorage::rulesFor(terminal::TerminalSession& session) {
    const link::TMachineInfo& machine = session.machine();
    const auto encoding = machine.SecondsTimestamps ? protocol::RecordTimeEncoding::Seconds
                                                    : protocol::RecordTimeEncoding::Legacy;
    const QString& sensorid = session.item().record.clientNumber;
    if (m_rules && m_rulesFor == std::tuple(machine.SerialNo, encoding, sensorid))
        return m_rules;
    m_rulesFor = std::tuple(machine.SerialNo, encoding, sensorid);
    // A fresh set: the storage thread may still be storing blocks with the one before.
    auto rules = std::make_shared<BlockRowRules>();
    rules->encoding = encoding;
    rules->sensorid = sensorid.isNull() ? QByteArray() : sensorid.toUtf8();
    for (std::size_t status = 0; status < rules->checkType.size(); ++status) {
        const app::StatusEntry* entry =
            m_statuses.entry(effectiveStatus(machine.SerialNo, int(status)));
        // A status the table does not know is stored without a character rather than under
        // another state's character.
        rules->checkType[status] =
            entry && !entry->statusChar.isNull() ? entry->statusChar.toUtf8() : QByteArray();
    }
    m_rules = std::move(rules);
    return m_rules;
}

BlockStoreResult RecordStorage::StoreRecordBlock(terminal::TerminalSession& session,
                                                 QByteArrayView blockData, int blockSizeAsked) {
    BlockStoreResult result;
    // The count byte is kept as reported; for empty data it is 0.
    result.claimed = blockData.isEmpty() ? 0 : std::uint8_t(blockData[0]);
    if (!m_recStatusRead) {
        result.recStatusUnread = true;
        result.error = QStringLiteral("the record status of the terminals cannot be read");
        qCWarning(lcRecords) << "block from terminal" << session.item().record.clientNumber
                             << "not stored:" << result.error;
        return result;
    }
    // Counted without decoding: 1 + 3 × record size bytes gives 3, and a partial record after
    // those still gives 3.
    const qsizetype whole =
        blockData.isEmpty() ? 0 : (blockData.size() - 1) / protocol::kAttendanceRecordSize;
    // On this path `inserted` and `duplicates` stay 0, and `stored` only says the thread accepted
    // the block.
    if (BlockStoreThread* thread = whole > 0 ? storeThread(whole) : nullptr) {
        result.received = int(whole);
        result.stored = thread->queue(blockData.toByteArray(), rulesFor(session));
        if (!result.stored) {
            result.error = thread->error();
            qCWarning(lcRecords) << "block from terminal" << session.item().record.clientNumber
                                 << "not stored:" << result.error;
        }
        return result;
    }
    // Only filled while a monitor is attached.
    std::vector<StoredRecord> fresh;
    const std::vector<protocol::AttendanceRecord> records = WholeRecords(blockData);
    result.received = int(records.size());
    if (records.empty()) {
        result.stored = true;
        return result;
    }

    const link::TMachineInfo& machine = session.machine();
    const auto encoding = machine.SecondsTimestamps ? protocol::RecordTimeEncoding::Seconds
                                                    : protocol::RecordTimeEncoding::Legacy;
    const QString sensorid = session.item().record.clientNumber;

    std::vector<StoredRecord> block;
    block.reserve(records.size());
    for (const protocol::AttendanceRecord& record : records) {
        StoredRecord& stored = block.emplace_back();
        stored.record = record;
        stored.status = effectiveStatus(machine.SerialNo, record.status);
        if (const app::StatusEntry* entry = m_statuses.entry(stored.status))
            stored.statusEntry = *entry;
        // A status the table does not know is stored without a character rather than under
        // another state's character.
        stored.row = {QString::number(record.userid),
                      protocol::DecodeRecordTime(record.checkTime, encoding),
                      stored.statusEntry ? stored.statusEntry->statusChar : QString(),
                      sensorid,
                      int(record.workType),
                      int(record.attFlag)};
    }

    if (!beginBlock()) {
        result.error = m_connection.database().lastError().text();
        return result;
    }
    bool blockOpen = true;
    // When the combined insert was refused and the block could not be restarted, `blockOpen` is
    // false and commitGroup keeps whatever group remains open.
    const std::optional<std::vector<app::InsertOutcome>> outcomes =
        insertTogether(block, blockOpen);
    if (!blockOpen) {
        result.error = m_connection.database().lastError().text();
        qCWarning(lcRecords) << "block from terminal" << sensorid << "not stored:" << result.error;
        commitGroup();
        return result;
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        StoredRecord& stored = block[i];
        // Without combined outcomes each row is inserted on its own here.
        switch (outcomes ? (*outcomes)[i] : m_writer.insert(stored.row)) {
        case app::InsertOutcome::Inserted:
            ++result.inserted;
            if (m_monitor) {
                stored.terminalNo = machine.TerminalNo;
                stored.serialNo = machine.SerialNo;
                stored.terminalName = machine.Name;
                // Read within the still open transaction, so the row just inserted is visible.
                stored.logid = storedLogid(stored.row);
                fresh.push_back(std::move(stored));
            }
            break;
        case app::InsertOutcome::Duplicate:
            ++result.duplicates;
            break;
        case app::InsertOutcome::Failed:
            result.error = m_writer.lastError().text();
            qCWarning(lcRecords) << "record of" << stored.row.userid << "from terminal" << sensorid
                                 << "not stored:" << result.error;
            // The block goes, the blocks before it stay.
            endBlock(false);
            commitGroup();
            return result;
        }
    }
    // Queued before the block ends: ending it may commit the group, and the monitor hears of
    // the records at that commit.
    const std::size_t queued = m_uncommitted.size();
    for (StoredRecord& stored : fresh)
        m_uncommitted.emplace_back(std::move(stored), blockSizeAsked);
    // With a zero window a failed commit has already emptied `m_uncommitted`, which the size check
    // below allows for.
    if (!endBlock(true)) {
        if (m_uncommitted.size() > queued) // the block is not kept: nothing of it is shown
            m_uncommitted.erase(m_uncommitted.begin() + std::ptrdiff_t(queued),
                                m_uncommitted.end());
        result.error = m_connection.database().lastError().text();
        qCWarning(lcRecords) << "block from terminal" << sensorid
                             << "not committed:" << result.error;
        return result;
    }
    result.stored = true;
    return result;
}

// The rows of a block with as few statements as the database allows. Nothing when they must
// go one by one; the block is then as it was before the attempt, or `blockOpen` is false.
std::optional<std::vector<app::InsertOutcome>>
RecordStorage::insertTogether(const std::vector<StoredRecord>& block, bool& blockOpen) {
    // When the writer cannot insert many rows at once, each row goes by itself.
    if (!m_writer.insertsRows())
        return std::nullopt;
    std::vector<app::AttendanceRow> rows;
    rows.reserve(block.size());
    for (const StoredRecord& stored : block)
        rows.push_back(stored.row);
    if (auto outcomes = m_writer.insertRows(rows))
        return outcomes;
    // A refused statement leaves a PostgreSQL transaction unusable and may have stored
    // part of the rows on SQLite: the block starts over.
    if (m_groupWindow.count() == 0) {
        m_group.reset();
        blockOpen = beginBlock();
    } else {
        QSqlQuery query(m_connection.database());
        blockOpen = RunStorageStatement(query, kDropBlock);
    }
    return std::nullopt;
}

bool RecordStorage::openGroup() {
    if (m_group)
        return true;
    // The window is measured from the group's opening, not from its last block.
    m_group = std::make_unique<app::DatabaseTransaction>(m_connection.database());
    m_groupAge.start();
    if (m_group->active())
        return true;
    m_group.reset();
    return false;
}

bool RecordStorage::beginBlock() {
    if (!openGroup())
        return false;
    QSqlQuery query(m_connection.database());
    // With a zero window there is no savepoint: the transaction itself is the block.
    if (m_groupWindow.count() == 0 || RunStorageStatement(query, kBeginBlock))
        return true;
    commitGroup(); // keeps the blocks before this one and frees the database
    return false;
}

// Keeps or drops the block just stored; a group whose time is up is committed.
bool RecordStorage::endBlock(bool keep) {
    // Zero window: keeping commits at once; dropping rolls back and forgets the records the
    // monitor was to see.
    if (m_groupWindow.count() == 0) {
        if (keep)
            return commitGroup();
        m_group.reset(); // rolls back
        m_uncommitted.clear();
        return false;
    }
    QSqlQuery query(m_connection.database());
    if (!keep) {
        // The dropped block leaves the group open; the blocks before it still commit later.
        RunStorageStatement(query, kDropBlock);
        RunStorageStatement(query, kKeepBlock);
        return false;
    }
    if (!RunStorageStatement(query, kKeepBlock))
        return false;
    // With a 250 ms window, a group opened 100 ms ago stays open and true is returned; at 300 ms
    // it is committed here.
    return m_groupAge.elapsed() < m_groupWindow.count() || commitGroup();
}

bool RecordStorage::commitBlocks() {
    bool committed = true;
    // A refusal by the thread does not stop the group on this connection from being committed;
    // either failure gives false.
    if (m_storeThread && !m_storeThread->commit()) {
        qCWarning(lcRecords) << "stored blocks not committed:" << m_storeThread->error();
        committed = false;
    }
    return commitGroup() && committed;
}

bool RecordStorage::commitGroup() {
    if (!m_group)
        return true;
    // The group and the pending monitor records are taken before the result is checked, so a
    // failed commit discards them and the next block opens a new group.
    const bool committed = m_group->commit();
    m_group.reset();
    std::vector<std::pair<StoredRecord, int>> fresh;
    fresh.swap(m_uncommitted);
    if (!committed) {
        qCWarning(lcRecords) << "stored blocks not committed:"
                             << m_connection.database().lastError().text();
        return false;
    }
    if (m_monitor) {
        // Once the reader is gone the rest waits in the database for it, by `Logid`.
        for (const auto& [stored, blockSizeAsked] : fresh) {
            // Stops at the first record that cannot be passed on; the rest are only in the
            // database.
            if (!m_monitor->passingOn())
                break;
            m_monitor->recordStored(stored, blockSizeAsked);
        }
    }
    return true;
}

// The `Logid` the row just inserted got, read back inside the block's transaction by the
// unique index, so that a reader of the monitor can go on from the last row it saw.
qint64 RecordStorage::storedLogid(const app::AttendanceRow& row) {
    if (!m_logidQuery) {
        m_logidQuery = std::make_unique<QSqlQuery>(m_connection.database());
        // Prepared once and reused for every record of every block while monitoring.
        if (!m_logidQuery->prepare(QStringLiteral(
                "SELECT Logid FROM Checkinout WHERE Userid = ? AND CheckTime = ?"))) {
            qCWarning(lcRecords) << "stored records cannot be numbered:"
                                 << m_logidQuery->lastError().text();
            return 0;
        }
    }
    m_logidQuery->bindValue(0, row.userid);
    // Bound as database text so it matches the stored form the unique index compares.
    m_logidQuery->bindValue(1, app::DatabaseTimeText(row.checkTime));
    if (!m_logidQuery->exec() || !m_logidQuery->next()) {
        qCWarning(lcRecords) << "record of" << row.userid
                             << "not numbered:" << m_logidQuery->lastError().text();
        // 0 marks a `Logid` that could not be read back.
        return 0;
    }
    const qint64 logid = m_logidQuery->value(0).toLongLong();
    // Releases the result so the reused query holds nothing open between records.
    m_logidQuery->finish();
    return logid;
}

} // namespace tavrel::records
