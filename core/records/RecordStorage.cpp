#include "RecordStorage.h"

#include "RecordLogging.h"
#include "app/DatabaseTransaction.h"
#include "app/TerminalRecord.h"
#include "protocol/RecordTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace tavrel::records {
namespace {

const QString kSynchronousFull = QStringLiteral("PRAGMA synchronous=FULL");
const QString kSynchronousNormal = QStringLiteral("PRAGMA synchronous=NORMAL");
const QString kUserVersion = QStringLiteral("PRAGMA user_version");
const QString kBeginBlock = QStringLiteral("SAVEPOINT block");
const QString kKeepBlock = QStringLiteral("RELEASE block");
const QString kDropBlock = QStringLiteral("ROLLBACK TO block");
const QString kStoredTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool Run(QSqlQuery& query, const QString& statement) {
    if (query.exec(statement))
        return true;
    qCWarning(lcRecords) << statement << "failed:" << query.lastError().text();
    return false;
}

// One write transaction that is sure to write a page: the database's user version set to
// what it is. Committed at synchronous=FULL it syncs the write-ahead log, and with it every
// commit before it.
bool SyncedCommit(const QSqlDatabase& db) {
    app::DatabaseTransaction transaction(db);
    QSqlQuery query(db);
    if (!transaction.active() || !Run(query, kUserVersion) || !query.next())
        return false;
    const QString rewrite =
        kUserVersion + QStringLiteral("=") + QString::number(query.value(0).toLongLong());
    query.finish();
    return Run(query, rewrite) && transaction.commit();
}

std::vector<protocol::AttendanceRecord> WholeRecords(QByteArrayView blockData) {
    std::vector<protocol::AttendanceRecord> records;
    for (qsizetype at = 1; at + protocol::kAttendanceRecordSize <= blockData.size();
         at += protocol::kAttendanceRecordSize)
        records.push_back(protocol::DecodeAttendanceRecord(
            blockData.sliced(at, protocol::kAttendanceRecordSize)));
    return records;
}

} // namespace

QDateTime StoredRecordTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return QDateTime(time.date(), time.time(), Qt::UTC);
    }
    QDateTime time = QDateTime::fromString(value.toString(), kStoredTimeFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

RecordStorage::RecordStorage(const app::DatabaseConnection& connection, app::StatusTable statuses)
    : m_connection(connection), m_statuses(std::move(statuses)), m_writer(connection),
      m_groupWindow(connection.dialect() == app::SqlDialect::Sqlite
                        ? kBlockGroupWindow
                        : std::chrono::milliseconds(0)) {
    if (connection.dialect() == app::SqlDialect::Sqlite) {
        m_blockInsert = std::make_unique<SqliteBlockInsert>(connection.database());
        if (!m_blockInsert->available())
            m_blockInsert.reset();
    }
    if (const auto rows = app::ReadTerminalRecordStatus(connection)) {
        for (const app::TerminalRecordStatus& row : *rows)
            m_recStatus.insert(row.clientid.trimmed(), row.recStatus);
    }
}

RecordStorage::~RecordStorage() {
    commitBlocks();
}

bool RecordStorage::makeDurable() {
    if (!commitBlocks())
        return false;
    if (m_connection.dialect() != app::SqlDialect::Sqlite)
        return true;
    const QSqlDatabase db = m_connection.database();
    QSqlQuery pragma(db);
    if (!Run(pragma, kSynchronousFull))
        return false;
    const bool synced = SyncedCommit(db);
    Run(pragma, kSynchronousNormal);
    if (!synced)
        qCWarning(lcRecords) << "stored records could not be made durable";
    return synced;
}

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

bool RecordStorage::storesDirectly(QByteArrayView blockData) const {
    return m_blockInsert && !m_monitor &&
           (blockData.size() - 1) / protocol::kAttendanceRecordSize <= m_blockInsert->mostRows();
}

const BlockRowRules& RecordStorage::rulesFor(terminal::TerminalSession& session) {
    const link::TMachineInfo& machine = session.machine();
    const auto encoding = machine.SecondsTimestamps ? protocol::RecordTimeEncoding::Seconds
                                                    : protocol::RecordTimeEncoding::Legacy;
    const QString& sensorid = session.item().record.clientNumber;
    if (m_rulesFor && *m_rulesFor == std::tuple(machine.SerialNo, encoding, sensorid))
        return m_rules;
    m_rulesFor = std::tuple(machine.SerialNo, encoding, sensorid);
    m_rules.encoding = encoding;
    m_rules.sensorid = sensorid.isNull() ? QByteArray() : sensorid.toUtf8();
    for (std::size_t status = 0; status < m_rules.checkType.size(); ++status) {
        const app::StatusEntry* entry =
            m_statuses.entry(effectiveStatus(machine.SerialNo, int(status)));
        // A status the table does not know is stored without a character rather than under
        // another state's character.
        m_rules.checkType[status] =
            entry && !entry->statusChar.isNull() ? entry->statusChar.toUtf8() : QByteArray();
    }
    return m_rules;
}

BlockStoreResult RecordStorage::storeDirectly(terminal::TerminalSession& session,
                                              QByteArrayView blockData, BlockStoreResult result) {
    if (!openGroup()) {
        result.error = m_connection.database().lastError().text();
        return result;
    }
    const BlockInsertOutcome outcome = m_blockInsert->insert(blockData, rulesFor(session));
    if (!outcome.stored) {
        result.error = outcome.error;
        qCWarning(lcRecords) << "block from terminal" << session.item().record.clientNumber
                             << "not stored:" << result.error;
        commitBlocks(); // the statement left nothing behind; the blocks before it stay
        return result;
    }
    result.inserted = outcome.inserted;
    result.duplicates = outcome.duplicates;
    if (m_groupAge.elapsed() >= m_groupWindow.count() && !commitBlocks()) {
        result.error = m_connection.database().lastError().text();
        return result;
    }
    result.stored = true;
    return result;
}

BlockStoreResult RecordStorage::StoreRecordBlock(terminal::TerminalSession& session,
                                                 QByteArrayView blockData, int blockSizeAsked) {
    BlockStoreResult result;
    result.claimed = blockData.isEmpty() ? 0 : std::uint8_t(blockData[0]);
    if (storesDirectly(blockData)) {
        result.received = int((blockData.size() - 1) / protocol::kAttendanceRecordSize);
        if (result.received == 0) {
            result.stored = true;
            return result;
        }
        return storeDirectly(session, blockData, result);
    }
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
    const std::optional<std::vector<app::InsertOutcome>> outcomes =
        insertTogether(block, blockOpen);
    if (!blockOpen) {
        result.error = m_connection.database().lastError().text();
        qCWarning(lcRecords) << "block from terminal" << sensorid << "not stored:" << result.error;
        commitBlocks();
        return result;
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        StoredRecord& stored = block[i];
        switch (outcomes ? (*outcomes)[i] : m_writer.insert(stored.row)) {
        case app::InsertOutcome::Inserted:
            ++result.inserted;
            if (m_monitor) {
                stored.terminalNo = machine.TerminalNo;
                stored.serialNo = machine.SerialNo;
                stored.terminalName = machine.Name;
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
            commitBlocks();
            return result;
        }
    }
    // Queued before the block ends: ending it may commit the group, and the monitor hears of
    // the records at that commit.
    const std::size_t queued = m_uncommitted.size();
    for (StoredRecord& stored : fresh)
        m_uncommitted.emplace_back(std::move(stored), blockSizeAsked);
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
        blockOpen = Run(query, kDropBlock);
    }
    return std::nullopt;
}

bool RecordStorage::openGroup() {
    if (m_group)
        return true;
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
    if (m_groupWindow.count() == 0 || Run(query, kBeginBlock))
        return true;
    commitBlocks(); // keeps the blocks before this one and frees the database
    return false;
}

// Keeps or drops the block just stored; a group whose time is up is committed.
bool RecordStorage::endBlock(bool keep) {
    if (m_groupWindow.count() == 0) {
        if (keep)
            return commitBlocks();
        m_group.reset(); // rolls back
        m_uncommitted.clear();
        return false;
    }
    QSqlQuery query(m_connection.database());
    if (!keep) {
        Run(query, kDropBlock);
        Run(query, kKeepBlock);
        return false;
    }
    if (!Run(query, kKeepBlock))
        return false;
    return m_groupAge.elapsed() < m_groupWindow.count() || commitBlocks();
}

bool RecordStorage::commitBlocks() {
    if (!m_group)
        return true;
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
        for (const auto& [stored, blockSizeAsked] : fresh)
            m_monitor->recordStored(stored, blockSizeAsked);
    }
    return true;
}

} // namespace tavrel::records
