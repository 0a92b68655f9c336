#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace tavrel::app {

// One program at a time talks to the terminals of a program folder: the desktop program
// holds this lock while it runs, the CLI while a command talks to terminals. A lock left by
// a program that died is taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& programFolder);

    bool tryLock();
    // Who holds the lock, for the message when tryLock fails: "pid 1234 on host".
    QString holder() const;

private:
    std::unique_ptr<QLockFile> m_file;
};

} // namespace tavrel::app
