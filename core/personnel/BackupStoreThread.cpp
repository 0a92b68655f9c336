/*
 * Stores persons read from a terminal on a worker thread. hand() queues them under one mutex, and
 * run() pops them, merges their rows into an open batch and writes their template files. When a
 * batch is due, at finish() and at destruction, the files are flushed before the batch is
 * committed. Both sides wait on one condition variable. The caller's waits give up when the worker
 * has taken nobody within kPersonStorageAnswerLimit, and the worker's notes are collected through
 * takeNotes().
 */
#include "BackupStoreThread.h"

#include "TemplateFile.h"
#include "TemplateFileBatch.h"
#include "TerminalUserRows.h"
#include "UserTransferPayload.h"
#include "app/DatabaseConnection.h"

#include <QLoggingCategory>
#include <optional>

namespace tavrel::personnel {
namespace {

Q_LOGGING_CATEGORY(lcBackupStore, "tavrel.personnel.backup")

using Clock = std::chrono::steady_clock;

// How often a backup waiting for the storage looks whether it was stopped.
constexpr std::chrono::milliseconds kStopLookInterval{100};
// How long an idle storage thread sleeps before it looks again; a person or a request wakes
// it at once.
constexpr std::chrono::seconds kIdleWake{1};

} // namespace

BackupStoreThread::BackupStoreThread(app::DatabaseLocation location, QString clientNumber,
                                     QString programFolder, bool endOnTemplateFailure)
    : m_clientNumber(std::move(clientNumber)), m_programFolder(std::move(programFolder)),
      m_endOnTemplateFailure(endOnTemplateFailure) {
    // The thread starts in the constructor body, after every member it reads has been initialised.
    m_thread = std::thread([this, location = std::move(location)] { run(location); });
}

BackupStoreThread::~BackupStoreThread() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // run() handles what is still queued and stores the open batch before it returns, so join
    // waits for that storing.
    m_thread.join();
}

bool BackupStoreThread::waitFor(std::unique_lock<std::mutex>& lock,
                                const std::function<bool()>& condition,
                                const std::function<bool()>& keepWaiting) {
    // The time-out runs from the last person the storage took: a storage that is slow but
    // moving is waited for.
    std::uint64_t taken = m_taken;
    auto deadline = Clock::now() + kPersonStorageAnswerLimit;
    while (!condition()) {
        if (!keepWaiting())
            return false;
        if (m_taken != taken) {
            taken = m_taken;
            deadline = Clock::now() + kPersonStorageAnswerLimit;
        } else if (Clock::now() >= deadline) {
            // A storage that stopped taking persons is marked ended and silent, so every later
            // hand() refuses at once.
            m_ended = true;
            m_silent = true;
            qCWarning(lcBackupStore) << "the storage thread does not answer";
            return false;
        }
        // The wait wakes at least every 100 ms without a notify, so keepWaiting and the deadline
        // are checked even while nothing changes.
        m_changed.wait_for(lock, kStopLookInterval);
    }
    return true;
}

bool BackupStoreThread::hand(ReadPerson person, const std::function<bool()>& keepWaiting) {
    std::unique_lock lock(m_mutex);
    if (!waitFor(
            lock, [this] { return m_ended || m_queue.size() < kMostQueuedPersons; }, keepWaiting) ||
        m_ended)
        return false;
    m_queue.push_back(std::move(person));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool BackupStoreThread::ended() const {
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

bool BackupStoreThread::silent() const {
    const std::lock_guard lock(m_mutex);
    return m_silent;
}

std::vector<StorageNote> BackupStoreThread::takeNotes() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_notes, {});
}

BackupStoreThread::Outcome BackupStoreThread::finish() {
    std::unique_lock lock(m_mutex);
    m_finishing = true;
    m_changed.notify_all();
    // finish never gives up by itself; only the answer deadline ends the wait, and then the
    // default Outcome, with answered false, is returned.
    if (!waitFor(
            lock, [this] { return m_finished; }, [] { return true; }))
        return {};
    return m_outcome;
}

void BackupStoreThread::note(StorageNote note) {
    const std::lock_guard lock(m_mutex);
    m_notes.push_back(std::move(note));
}

void BackupStoreThread::run(const app::DatabaseLocation& location) {
    app::DatabaseOpenResult opened = app::OpenDatabase(location);
    std::optional<TerminalUserMerge> merge;
    // Without a connection no merge exists; each person then fails as Unusable with the opening
    // error.
    if (opened.ok())
        merge.emplace(*opened.connection, m_clientNumber);
    TemplateFileBatch files;
    bool everyoneStored = true;
    bool filesDurable = true;

    const auto end = [this] {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    };
    // The batch's template files are made durable first, then its rows are committed, so no
    // stored row ever comes ahead of the files downloaded for it; when the files cannot be made
    // durable, the rows are not stored either.
    const auto storeBatch = [&] {
        if (!merge)
            return;
        QString error;
        QStringList lost;
        const bool durable = files.flush();
        if (durable) {
            lost = merge->commit(&error);
        } else {
            filesDurable = false;
            lost = merge->rollback();
        }
        for (const QString& number : lost) {
            note({durable ? StorageNote::Kind::NotStored : StorageNote::Kind::FilesNotDurable,
                  number, error});
        }
        everyoneStored = everyoneStored && lost.isEmpty();
    };
    const auto store = [&](const ReadPerson& person) {
        const auto number = std::uint32_t(person.user.Ucode);
        const QString userid = QString::number(number);
        // The error starts as the opening error, so a person refused for lack of a connection
        // carries that reason.
        QString error = opened.error;
        const auto outcome =
            merge ? merge->merge(person.user, &error) : TerminalUserMerge::Outcome::Unusable;
        if (outcome != TerminalUserMerge::Outcome::Stored) {
            note({StorageNote::Kind::NotStored, userid, error});
            everyoneStored = false;
            // A database that cannot begin a transaction would refuse every person left.
            if (outcome == TerminalUserMerge::Outcome::Unusable)
                end();
            return;
        }
        for (int slot = 0; slot < int(person.templates.size()); ++slot) {
            const QByteArrayView bytes = person.templates[std::size_t(slot)];
            if (bytes.isEmpty())
                continue;
            // Each template's bytes are split at kTemplateHalfSize into the two parts the file
            // takes.
            if (files.write(TemplateFilePath(m_programFolder, number, slot),
                            bytes.first(kTemplateHalfSize), bytes.sliced(kTemplateHalfSize)))
                continue;
            note({StorageNote::Kind::TemplateFailed, userid, {}, slot + 1});
            if (m_endOnTemplateFailure) {
                end();
                break;
            }
        }
        // A batch that has filled up is stored at once, after this person's files are written, so
        // its files are flushed together with its rows.
        if (merge->batchDue())
            storeBatch();
    };

    std::unique_lock lock(m_mutex);
    const auto wanted = [this] {
        return !m_queue.empty() || (m_finishing && !m_finished) || m_stopping;
    };
    for (;;) {
        // The queue is served before finishing or stopping, so every person handed over is dealt
        // with before finish answers or the thread ends.
        if (!m_queue.empty()) {
            const ReadPerson person = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_taken;
            // After the storage has ended, persons are still popped and counted in m_taken, which
            // keeps a waiting hand() from timing out; they are only not stored.
            const bool drop = m_ended;
            // The lock is released while storing so that hand() can queue the next person
            // meanwhile.
            lock.unlock();
            m_changed.notify_all();
            if (!drop)
                store(person);
            lock.lock();
        } else if (m_finishing && !m_finished) {
            lock.unlock();
            storeBatch();
            lock.lock();
            // finish() is answered only after the open batch has been stored, so the outcome
            // covers every person.
            m_outcome = {true, everyoneStored, filesDurable};
            m_finished = true;
            m_changed.notify_all();
        } else if (m_stopping) {
            break;
        } else if (const auto due = merge ? merge->timeUntilDue() : std::nullopt;
                   due && due->count() == 0) {
            // A batch whose time is up is stored even while no person comes.
            lock.unlock();
            storeBatch();
            lock.lock();
        } else {
            // The wait lasts until the open batch is due, or kIdleWake when there is none; the
            // predicate ends it early on new work.
            m_changed.wait_for(lock, due.value_or(std::chrono::milliseconds(kIdleWake)), wanted);
        }
    }
    lock.unlock();
    // Stopping stores the last open batch; the merge is destroyed before the connection it uses.
    storeBatch();
    merge.reset();
    opened.connection.reset();
}

} // namespace tavrel::personnel
