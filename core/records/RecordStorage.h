#pragma once

#include "BlockStoreThread.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/StatusTable.h"
#include "protocol/AttendanceRecordPayload.h"
#include "terminal/TerminalSession.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::records {

// How long the blocks of a download may wait in one SQLite transaction: fewer, larger commits
// write far fewer pages, and a break loses at most this much, which the terminal still holds.
inline constexpr std::chrono::milliseconds kBlockGroupWindow{250};

// A time read back from `Checkinout`: SQLite hands it back as text, PostgreSQL as a date-time
// whose fields are what was stored. Either way the wall-clock time, in UTC spec.
QDateTime StoredRecordTime(const QVariant& value);

// A record that a download has just stored for the first time, as real-time monitoring sees it.
struct StoredRecord {
    app::AttendanceRow row;
    protocol::AttendanceRecord record;           // as the terminal sent it
    int status = 0;                              // after the terminal's `RecStatus` rule
    std::optional<app::StatusEntry> statusEntry; // none for a status the table does not know
    std::int32_t terminalNo = 0;
    std::int64_t serialNo = 0;
    QString terminalName;
    qint64 logid = 0; // the row's `Logid`; 0 when it could not be read back
};

// Real-time monitoring plugs in here. While one is attached, monitoring is on: the download
// keeps its quiet lines to itself and every newly stored record is handed over, once its
// block is committed, so that the grid never shows a record the database does not hold.
class RecordMonitor {
public:
    virtual ~RecordMonitor() = default;
    // `blockSizeAsked` is how many records the block was asked for; small polls raise notices.
    virtual void recordStored(const StoredRecord& record, int blockSizeAsked) = 0;
    // False once a record handed over could not be passed on (its reader is gone): the
    // terminal is then told to forget nothing more of what this download brought.
    virtual bool passingOn() const { return true; }
};

// What became of one block.
struct BlockStoreResult {
    // Every record that arrived is in the database, or, when the block went to the storage
    // thread, is on its way there with no block before it refused; commitBlocks() tells.
    bool stored = false;
    int claimed = 0;  // the block's count byte
    int received = 0; // records that arrived whole, whatever the count byte says
    // Known when the block was stored in turn; zero for a block the storage thread took.
    int inserted = 0;
    int duplicates = 0;
    QString error; // why the block is not stored
    // Not stored because the terminals' `RecStatus` could not be read: a record stored with
    // the status the terminal reported could be one its terminal forces to another.
    bool recStatusUnread = false;
};

// Stores downloaded blocks into `Checkinout`. Only a refusal by the unique index on
// (`Userid`, `CheckTime`) counts as "already stored"; any other failure drops the block and
// is reported, so that the caller sends the terminal no mark and no clear and the records
// are fetched again next time.
//
// On SQLite blocks commit at the connection's synchronous=NORMAL, the blocks of up to
// kBlockGroupWindow in one transaction: a committed block survives the program being
// killed, not yet a power cut. That is enough until the terminal is told to forget records;
// before that, makeDurable() puts everything stored on disk with one synced commit, instead
// of one per block. While no monitor is attached, a storage thread with a connection of its
// own stores each block with one statement while the download fetches the next one; a
// monitor needs the stored rows back, and then each block is stored in turn, in a savepoint
// of its own. PostgreSQL and ODBC databases store in turn and commit every block by their
// own rules.
class RecordStorage {
public:
    // `statuses` is the status table of the program; the `RecStatus` of every terminal is read
    // once here, as the terminal query of the registry holds it. When it cannot be read, every
    // block is refused.
    RecordStorage(const app::DatabaseConnection& connection, app::StatusTable statuses);
    // Storing, committing and making durable can be replaced by a storage that keeps the
    // records elsewhere, or nowhere; the download that drives them stays the same.
    virtual ~RecordStorage();
    RecordStorage(const RecordStorage&) = delete;
    RecordStorage& operator=(const RecordStorage&) = delete;

    const app::DatabaseConnection& connection() const { return m_connection; }

    void setMonitor(RecordMonitor* monitor) { m_monitor = monitor; }
    bool monitoring() const { return m_monitor != nullptr; }
    // Whether every record stored so far reached the monitor's reader; true without one.
    bool passedOn() const { return !m_monitor || m_monitor->passingOn(); }

    // `StoreRecordBlock`: the records of one record-read reply (`blockData` is the reply data:
    // the count byte, then the records) for the session's current terminal. Every whole
    // record present is stored, also when the count byte claims fewer: a record the terminal
    // sent may already count as sent on its side.
    virtual BlockStoreResult StoreRecordBlock(terminal::TerminalSession& session,
                                              QByteArrayView blockData, int blockSizeAsked);

    // Waits for the storage thread to store what it was given, then commits the blocks
    // stored and not yet committed; a download ends with this, so that a stop or a lost
    // terminal keeps what was stored. False when a block was refused or the commit failed:
    // the terminal must not be told to forget anything of this download.
    virtual bool commitBlocks();

    // Commits, then makes every block stored so far durable on disk: on SQLite one commit at
    // synchronous=FULL that always writes, so the write-ahead log really is synced even when
    // the last block stored nothing. False when that cannot be done; the terminal must then
    // not be told to forget anything.
    virtual bool makeDurable();

    // The status a record of this terminal is stored with.
    int effectiveStatus(std::int64_t serialNo, int reportedStatus) const;

private:
    // The thread that stores blocks of this many records while the download goes on: on
    // SQLite while no monitor needs the records back. Null when they are stored in turn.
    BlockStoreThread* storeThread(qsizetype records);
    std::shared_ptr<const BlockRowRules> rulesFor(terminal::TerminalSession& session);
    bool commitGroup();
    bool openGroup();
    std::optional<std::vector<app::InsertOutcome>>
    insertTogether(const std::vector<StoredRecord>& block, bool& blockOpen);
    bool beginBlock();
    bool endBlock(bool keep);
    qint64 storedLogid(const app::AttendanceRow& row);

    const app::DatabaseConnection& m_connection;
    app::StatusTable m_statuses;
    QHash<QString, int> m_recStatus; // by `Clientid`
    bool m_recStatusRead = false;
    app::CheckinoutWriter m_writer;
    std::unique_ptr<BlockStoreThread> m_storeThread;
    bool m_storeThreadTried = false;
    // The rules of the terminal whose blocks came last, and which terminal that was.
    std::shared_ptr<const BlockRowRules> m_rules;
    std::optional<std::tuple<std::int64_t, protocol::RecordTimeEncoding, QString>> m_rulesFor;
    RecordMonitor* m_monitor = nullptr;
    std::unique_ptr<QSqlQuery> m_logidQuery; // prepared on first use, while monitoring
    // Zero commits every block on its own.
    const std::chrono::milliseconds m_groupWindow;
    std::unique_ptr<app::DatabaseTransaction> m_group;
    QElapsedTimer m_groupAge;
    // Newly stored records the monitor sees once their group is committed.
    std::vector<std::pair<StoredRecord, int>> m_uncommitted;
};

} // namespace tavrel::records
