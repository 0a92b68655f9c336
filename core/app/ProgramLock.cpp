#include "ProgramLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace tavrel::app {

namespace {
// The name the desktop program has always used for its single-instance guard.
constexpr char kLockName[] = "Q7_2008-12.lock";
// A program that has just created the lock file writes its owner a moment later; until
// then the file reads as empty.
constexpr int kOwnerWriteGraceMs = 1000;
constexpr int kOwnerPollMs = 50;
} // namespace

ProgramLock::ProgramLock(const QString& programFolder)
    : m_folder(programFolder), m_file(std::make_unique<QLockFile>(
                                   QDir(programFolder).filePath(QString::fromLatin1(kLockName)))) {
    // Only a dead holder makes a lock stale, never its age: an operation may run for hours.
    m_file->setStaleLockTime(0);
}

bool ProgramLock::ownerReadable() const {
    qint64 pid = 0;
    QString host;
    QString application;
    return m_file->getLockInfo(&pid, &host, &application) && pid > 0;
}

bool ProgramLock::tryLock() {
    if (m_file->tryLock(0))
        return true;
    if (m_file->error() != QLockFile::LockFailedError || ownerReadable())
        return false;
    // Nobody can be named as the owner. Either a program is writing its name right now, or
    // the file was left unwritten for good; after a short wait it is the latter.
    const QDeadlineTimer grace(kOwnerWriteGraceMs);
    while (!grace.hasExpired()) {
        QThread::msleep(kOwnerPollMs);
        if (m_file->tryLock(0))
            return true;
        if (ownerReadable())
            return false;
    }
    m_file->removeStaleLockFile();
    return m_file->tryLock(0);
}

bool ProgramLock::heldByAnother() const {
    return m_file->error() == QLockFile::LockFailedError;
}

QString ProgramLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_file->getLockInfo(&pid, &host, &application))
        return QStringLiteral("another program");
    return QStringLiteral("%1 (pid %2 on %3)").arg(application).arg(pid).arg(host);
}

QString ProgramLock::refusal() const {
    if (heldByAnother())
        return QStringLiteral("the program folder %1 is in use by %2; try again when it has "
                              "finished")
            .arg(QDir::toNativeSeparators(m_folder), holder());
    return QStringLiteral("the program folder %1 cannot be locked (%2)")
        .arg(QDir::toNativeSeparators(m_folder),
             m_file->error() == QLockFile::PermissionError
                 ? QStringLiteral("no permission to create the lock file")
                 : QStringLiteral("the lock file cannot be created"));
}

} // namespace tavrel::app
