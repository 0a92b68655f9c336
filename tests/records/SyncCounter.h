#pragma once

// Counts the syncs SQLite asks of the files it writes, through a VFS that wraps the default
// one and becomes the default itself: every SQLite database the process opens afterwards is
// counted, the program's own connections included. Each file keeps its own I/O methods but
// for the sync, so the real VFS does all the work.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace tavrel::test {

class SyncCounter {
public:
    // Once per process, before the databases to count are opened. False when SQLite refuses.
    static bool install() {
        static const bool installed = [] {
            sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
            if (!real)
                return false;
            static sqlite3_vfs counting = *real;
            counting.pNext = nullptr;
            counting.zName = "tavrel-sync-counter";
            counting.pAppData = real;
            counting.xOpen = &open;
            return sqlite3_vfs_register(&counting, 1) == SQLITE_OK;
        }();
        return installed;
    }

    static int syncs() { return state().syncs.load(); }

    // Called on the syncing thread before each sync reaches the disk.
    static void setObserver(std::function<void()> observer) {
        const std::lock_guard lock(state().mutex);
        state().observer = std::move(observer);
    }

private:
    struct Wrapped {
        const sqlite3_io_methods* real;
        sqlite3_io_methods counted;
    };
    struct State {
        std::atomic<int> syncs{0};
        std::mutex mutex;
        std::vector<std::unique_ptr<Wrapped>> methods;
        std::function<void()> observer;
    };
    static State& state() {
        static State value;
        return value;
    }

    static const sqlite3_io_methods* countedFor(const sqlite3_io_methods* real) {
        const std::lock_guard lock(state().mutex);
        for (const auto& wrapped : state().methods) {
            if (wrapped->real == real)
                return &wrapped->counted;
        }
        auto wrapped = std::make_unique<Wrapped>(Wrapped{real, *real});
        wrapped->counted.xSync = &sync;
        state().methods.push_back(std::move(wrapped));
        return &state().methods.back()->counted;
    }

    static const sqlite3_io_methods* realFor(const sqlite3_io_methods* counted) {
        const std::lock_guard lock(state().mutex);
        for (const auto& wrapped : state().methods) {
            if (&wrapped->counted == counted)
                return wrapped->real;
        }
        return nullptr;
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        const int rc = real->xOpen(real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods)
            file->pMethods = countedFor(file->pMethods);
        return rc;
    }

    static int sync(sqlite3_file* file, int flags) {
        std::function<void()> observer;
        {
            const std::lock_guard lock(state().mutex);
            observer = state().observer;
        }
        if (observer)
            observer();
        ++state().syncs;
        const sqlite3_io_methods* real = realFor(file->pMethods);
        return real ? real->xSync(file, flags) : SQLITE_IOERR_FSYNC;
    }
};

} // namespace tavrel::test
