#include "ProgramLock.h"

#include <QDir>

namespace tavrel::app {

namespace {
// The name the desktop program has always used for its single-instance guard.
constexpr char kLockName[] = "Q7_2008-12.lock";
} // namespace

ProgramLock::ProgramLock(const QString& programFolder)
    : m_file(std::make_unique<QLockFile>(
          QDir(programFolder).filePath(QString::fromLatin1(kLockName)))) {
    // Only a dead holder makes a lock stale, never its age: an operation may run for hours.
    m_file->setStaleLockTime(0);
}

bool ProgramLock::tryLock() {
    return m_file->tryLock(0);
}

QString ProgramLock::holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_file->getLockInfo(&pid, &host, &application))
        return QStringLiteral("another program");
    return QStringLiteral("%1 (pid %2 on %3)").arg(application).arg(pid).arg(host);
}

} // namespace tavrel::app
