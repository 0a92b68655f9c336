#pragma once

#include "SqliteBlockInsert.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrel::records {

// Blocks waiting for the storage thread at most; a download that is this far ahead waits.
inline constexpr int kMostQueuedBlocks = 32;
// How long the download waits for the storage thread to take a block or to finish what it
// was given before it gives the storage up as failed. A store itself may wait out the
// database's busy time-out first.
inline constexpr std::chrono::seconds kStorageAnswerLimit{30};

// Stores the blocks of downloads into an SQLite file on a thread of its own, over a
// connection of its own, so that the next block is fetched while the last one is stored.
// Blocks are stored in the order they were handed over; the blocks of up to `groupWindow`
// share one transaction. After a block fails, the blocks handed over after it are dropped
// until commit() has reported the failure: as when storing in turn, the blocks before a
// failed one stay and nothing after it is stored.
class BlockStoreThread {
public:
    // Opens the thread's connection to `sqliteFile` and waits until it is open.
    BlockStoreThread(const QString& sqliteFile, std::chrono::milliseconds groupWindow);
    // Stores and commits whatever was handed over, then closes the connection.
    ~BlockStoreThread();
    BlockStoreThread(const BlockStoreThread&) = delete;
    BlockStoreThread& operator=(const BlockStoreThread&) = delete;

    // Whether the connection opened and can store blocks this way.
    bool available() const { return m_available; }
    // The most records a block may carry to be stored here.
    int mostRows() const { return m_mostRows; }

    // Hands a block over (the reply data: the count byte, then the records), waiting while
    // the queue is full. False when a block handed over earlier failed since the last
    // commit(), or the thread does not answer: error() says why, and nothing more is stored.
    bool queue(QByteArray blockData, std::shared_ptr<const BlockRowRules> rules);

    // Waits until every block handed over is stored and committed. False when one failed or
    // the commit failed; error() says why. The next download starts afresh either way.
    bool commit();
    // commit(), then every commit made to the file so far goes to disk.
    bool makeDurable();

    QString error() const;

private:
    struct Block {
        QByteArray data;
        std::shared_ptr<const BlockRowRules> rules;
    };
    enum class Request { None, Commit, Durable };

    void run(const QString& sqliteFile);
    // Stores blocks and answers requests until the thread is stopped.
    void serve(const QSqlDatabase& db, SqliteBlockInsert& insert);
    bool finish(Request request);
    bool waitFor(std::unique_lock<std::mutex>& lock, const auto& condition);

    const std::chrono::milliseconds m_groupWindow;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex:
    std::deque<Block> m_queue;
    bool m_failed = false;
    QString m_error;
    Request m_request = Request::None;
    bool m_answered = false; // the request was carried out
    bool m_requestOk = false;
    bool m_started = false;
    bool m_stopping = false;

    bool m_available = false;
    int m_mostRows = 0;
    std::thread m_thread;
};

} // namespace tavrel::records
