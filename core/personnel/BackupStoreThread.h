#pragma once

#include "UserRecord.h"
#include "app/DatabaseLocation.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrel::personnel {

// Persons read from a terminal waiting for the storage thread at most; a backup this far
// ahead waits for the storage before it asks the terminal for more.
inline constexpr std::size_t kMostQueuedPersons = 64;
// How long the backup waits for the storage thread to take the next person, or to store what
// it was given, before it gives the storage up. A person may wait out the database's busy
// time-out first.
inline constexpr std::chrono::seconds kPersonStorageAnswerLimit{30};

// A user as the terminal sent it, with the templates read for it: the bytes of slot 1 and 2,
// empty where there is none.
struct ReadPerson {
    MemUser user;
    std::array<QByteArray, 2> templates;
};

// Something the storage has to tell about a person, for the backup to write on its own thread.
struct StorageNote {
    enum class Kind {
        NotStored,       // the database refused the person or their batch; `error` says why
        FilesNotDurable, // the person's batch was not stored: its template files are not durable
        TemplateFailed,  // the template file of `slot` could not be written
    };
    Kind kind = Kind::NotStored;
    QString number;
    QString error;
    int slot = 0;
};

// Stores the persons a backup reads from one terminal on a thread of its own, over a
// connection of its own, so that the terminal is asked for the next user while the last one
// is merged: each person's rows go into the open batch (TerminalUserMerge) and, once stored,
// their templates into the template files; a batch's files are made durable before its rows
// are committed. Persons are stored in the order they were handed over. Once the database
// cannot begin a transaction (or the connection could not be opened), the persons handed over
// after the one it failed are dropped: neither rows nor files are written for them.
class BackupStoreThread {
public:
    // Starts the thread, which opens its connection to `location` and stores into the
    // terminal's pairings and the `Template` folder of `programFolder`. With
    // `endOnTemplateFailure`, a template file that cannot be written ends the storage as a
    // database that cannot be used does.
    BackupStoreThread(app::DatabaseLocation location, QString clientNumber, QString programFolder,
                      bool endOnTemplateFailure);
    // Stores what was handed over, then closes the connection.
    ~BackupStoreThread();
    BackupStoreThread(const BackupStoreThread&) = delete;
    BackupStoreThread& operator=(const BackupStoreThread&) = delete;

    // Hands a person over, waiting while kMostQueuedPersons wait already, as long as
    // `keepWaiting` holds. False when the person was not taken: the storage has ended, does not
    // answer within kPersonStorageAnswerLimit (then ended() holds too), or waiting was given up.
    bool hand(ReadPerson person, const std::function<bool()>& keepWaiting);

    // Whether the storage takes no more persons.
    bool ended() const;
    // Whether the storage ended because it did not answer in time.
    bool silent() const;

    // What the storage noted since the last call, in order.
    std::vector<StorageNote> takeNotes();

    struct Outcome {
        bool answered = false;      // the storage finished within the time-out
        bool everyoneStored = true; // every person handed over is stored
        bool filesDurable = true;   // no batch was lost because its files were not durable
    };
    // Stores every person handed over and the open batch, and waits until it is done.
    Outcome finish();

private:
    void run(const app::DatabaseLocation& location);
    // Waits, under `lock`, until `condition` holds, as long as the storage keeps taking persons
    // and `keepWaiting` holds; false otherwise.
    bool waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& condition,
                 const std::function<bool()>& keepWaiting);
    void note(StorageNote note);

    const QString m_clientNumber;
    const QString m_programFolder;
    const bool m_endOnTemplateFailure;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex:
    std::deque<ReadPerson> m_queue;
    std::uint64_t m_taken = 0; // persons taken from the queue so far
    std::vector<StorageNote> m_notes;
    bool m_ended = false;
    bool m_silent = false;
    bool m_finishing = false;
    bool m_finished = false;
    bool m_stopping = false;
    Outcome m_outcome;

    std::thread m_thread;
};

} // namespace tavrel::personnel
