#include "BlockStoreThread.h"

#include "RecordLogging.h"
#include "SqliteDurability.h"
#include "app/DatabaseConnection.h"
#include "app/DatabaseTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavrel::records {
namespace {

using Clock = std::chrono::steady_clock;

// How long an idle storage thread sleeps before it looks again; a block or a request wakes it
// at once.
constexpr std::chrono::seconds kIdleWake{1};
// Blocks stored with one statement at most: a statement costs a good deal beside its rows.
constexpr std::size_t kMostBlocksPerStatement = 8;

} // namespace

BlockStoreThread::BlockStoreThread(const QString& sqliteFile, std::chrono::milliseconds groupWindow)
    : m_groupWindow(groupWindow) {
    m_thread = std::thread([this, sqliteFile] { run(sqliteFile); });
    std::unique_lock lock(m_mutex);
    if (!waitFor(lock, [this] { return m_started; }))
        qCWarning(lcRecords) << "the storage thread did not open its connection in time";
}

BlockStoreThread::~BlockStoreThread() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool BlockStoreThread::waitFor(std::unique_lock<std::mutex>& lock, const auto& condition) {
    return m_changed.wait_until(lock, Clock::now() + kStorageAnswerLimit, condition);
}

bool BlockStoreThread::queue(QByteArray blockData, std::shared_ptr<const BlockRowRules> rules) {
    std::unique_lock lock(m_mutex);
    if (!waitFor(lock, [this] { return m_failed || m_queue.size() < kMostQueuedBlocks; })) {
        m_failed = true;
        m_error = QStringLiteral("the storage thread does not answer");
        qCWarning(lcRecords) << m_error;
    }
    if (m_failed)
        return false;
    m_queue.push_back({std::move(blockData), std::move(rules)});
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool BlockStoreThread::commit() {
    return finish(Request::Commit);
}

bool BlockStoreThread::makeDurable() {
    return finish(Request::Durable);
}

bool BlockStoreThread::finish(Request request) {
    std::unique_lock lock(m_mutex);
    m_request = request;
    m_answered = false;
    m_changed.notify_all();
    if (!waitFor(lock, [this] { return m_answered; })) {
        m_error = QStringLiteral("the storage thread does not answer");
        qCWarning(lcRecords) << m_error;
        return false;
    }
    return m_requestOk;
}

QString BlockStoreThread::error() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void BlockStoreThread::run(const QString& sqliteFile) {
    app::DatabaseLocation location;
    location.dialect = app::SqlDialect::Sqlite;
    location.sqliteFile = sqliteFile;
    app::DatabaseOpenResult opened = app::OpenDatabase(location);
    std::unique_ptr<SqliteBlockInsert> insert;
    if (opened.ok())
        insert = std::make_unique<SqliteBlockInsert>(opened.connection->database());
    const bool available = insert && insert->available();
    {
        const std::lock_guard lock(m_mutex);
        m_available = available;
        m_mostRows = available ? insert->mostRows() : 0;
        m_started = true;
    }
    m_changed.notify_all();
    if (!available)
        return;

    serve(opened.connection->database(), *insert);
    insert.reset();
    opened.connection.reset();
}

void BlockStoreThread::serve(const QSqlDatabase& db, SqliteBlockInsert& insert) {
    // A long download touches pages all over both indexes of `Checkinout`; with the default
    // 2 MB of cache it reads many of them again from the write-ahead log. 32 MB (a negative
    // size is in KiB) keeps them for a backlog of several hundred thousand records.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-32768"));
    std::unique_ptr<app::DatabaseTransaction> group;
    Clock::time_point groupStart;
    // Everything here runs without the mutex; the error is what went wrong, if anything.
    const auto commitGroup = [&]() -> QString {
        if (!group)
            return {};
        const bool committed = group->commit();
        group.reset();
        return committed ? QString() : db.lastError().text();
    };
    const auto insertBlocks = [&](std::span<const QByteArray> blocks,
                                  const BlockRowRules& rules) -> QString {
        const BlockInsertOutcome outcome = insert.insert(blocks, rules);
        return outcome.stored ? QString() : outcome.error;
    };
    // The blocks taken from the queue, with one statement when it can; after a refusal
    // block by block, so that the blocks before the refused one stay.
    const auto store = [&](const std::vector<QByteArray>& blocks,
                           const BlockRowRules& rules) -> QString {
        if (!group) {
            group = std::make_unique<app::DatabaseTransaction>(db);
            groupStart = Clock::now();
            if (!group->active()) {
                group.reset();
                return db.lastError().text();
            }
        }
        QString error = insertBlocks(blocks, rules);
        if (!error.isEmpty() && blocks.size() > 1) {
            for (const QByteArray& block : blocks) {
                if (error = insertBlocks({&block, 1}, rules); !error.isEmpty())
                    break;
            }
        }
        if (!error.isEmpty())
            return error;
        return Clock::now() - groupStart >= m_groupWindow ? commitGroup() : QString();
    };

    std::unique_lock lock(m_mutex);
    const auto fail = [this](const QString& error) {
        if (error.isEmpty() || m_failed)
            return;
        m_failed = true;
        m_error = error;
        qCWarning(lcRecords) << "block not stored:" << error;
    };
    for (;;) {
        if (!m_queue.empty()) {
            // Blocks that queued up while the last ones were stored go in together.
            const std::shared_ptr<const BlockRowRules> rules = m_queue.front().rules;
            std::vector<QByteArray> blocks;
            while (!m_queue.empty() && blocks.size() < kMostBlocksPerStatement &&
                   m_queue.front().rules == rules) {
                blocks.push_back(std::move(m_queue.front().data));
                m_queue.pop_front();
            }
            const bool skip = m_failed;
            lock.unlock();
            m_changed.notify_all();
            const QString error = skip ? QString() : store(blocks, *rules);
            lock.lock();
            fail(error);
        } else if (m_request != Request::None) {
            const Request request = m_request;
            lock.unlock();
            QString error = commitGroup();
            if (error.isEmpty() && request == Request::Durable && !MakeSqliteDurable(db))
                error = QStringLiteral("stored records could not be made durable");
            lock.lock();
            fail(error);
            m_requestOk = !m_failed;
            m_failed = false;
            m_request = Request::None;
            m_answered = true;
            m_changed.notify_all();
        } else if (m_stopping) {
            break;
        } else if (group) {
            // A group whose time is up is committed even while no block comes.
            const auto due = groupStart + m_groupWindow;
            if (!m_changed.wait_until(lock, due, [this] {
                    return !m_queue.empty() || m_request != Request::None || m_stopping;
                })) {
                lock.unlock();
                const QString error = commitGroup();
                lock.lock();
                fail(error);
            }
        } else {
            m_changed.wait_for(lock, kIdleWake);
        }
    }
    lock.unlock();
    if (const QString error = commitGroup(); !error.isEmpty())
        qCWarning(lcRecords) << "stored blocks not committed:" << error;
}

} // namespace tavrel::records
