#pragma once

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrel::personnel {

// Files waiting for the writer at most; a caller this far ahead waits.
inline constexpr std::size_t kMostQueuedTemplateFiles = 64;
// How long a caller waits for the writer to take a file or to finish what it was given
// before it gives the files up as failed.
inline constexpr std::chrono::seconds kFileWriterAnswerLimit{30};

// Template files written in a run of many (a backup, a template download): each is written
// whole to a temporary file and renamed into place, so none is ever half-written, but the
// disk is asked to make them durable once, by flush(), rather than once per file. A
// thousand users' fingerprints then cost one wait for the disk instead of two thousand.
// A folder that does not exist fails the write at once; each file is written and renamed into
// place on a thread of its own, while the caller goes on with the terminal. Where the system offers
// no flush of a whole file system, each file is synced as it is written and flush() has nothing
// left to do.
class TemplateFileBatch {
public:
    TemplateFileBatch() = default;
    ~TemplateFileBatch(); // flushes what is still pending
    TemplateFileBatch(const TemplateFileBatch&) = delete;
    TemplateFileBatch& operator=(const TemplateFileBatch&) = delete;

    bool write(const QString& path, QByteArrayView firstHalf, QByteArrayView secondHalf);
    // Makes every file written since the last flush durable, once it is complete under its
    // final name; false when one could not be completed or the disk refused.
    bool flush();

private:
    struct PendingFile {
        QByteArray partial;
        QByteArray target;
        QByteArray bytes;
    };
    void run();
    // Waits, under `lock`, until `condition` holds; false after kFileWriterAnswerLimit.
    bool waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& condition);

    // The folder of the files written, looked at when the first one came; flush() syncs its
    // file system when it holds files not yet flushed.
    QString m_pendingFolder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex:
    std::deque<PendingFile> m_queue;
    bool m_writing = false; // the writer holds a file taken from the queue
    bool m_failed = false;  // a file could not be completed since the last flush
    bool m_stopping = false;
    std::thread m_writer; // started with the first file
};

} // namespace tavrel::personnel
