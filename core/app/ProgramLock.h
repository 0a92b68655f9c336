#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace tavrel::app {

// One program at a time talks to the terminals of a program folder: the desktop program
// holds this lock while it runs, the CLI while a command talks to terminals or changes the
// registry. A lock whose owner is gone, or whose owner cannot be read at all (a power cut
// between creating the file and writing it), is stale and taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& programFolder);

    bool tryLock();
    // Who holds the lock, for the message when tryLock fails: "pid 1234 on host".
    QString holder() const;
    // Why tryLock failed, as a sentence for the user: another program holds the folder, or
    // the lock file cannot be made there at all.
    QString refusal() const;
    // False when the lock could not be taken for another reason than a live holder.
    bool heldByAnother() const;

private:
    bool ownerReadable() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_file;
};

} // namespace tavrel::app
