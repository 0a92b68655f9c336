/*
 * Identifies this process as a lease holder by host and pid, checks whether a holder on this host
 * still lives, and makes random take tokens.
 */
#include "LeaseOwner.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace tavrel::lease {

LeaseHolder ThisProgram() {
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return {host, QCoreApplication::applicationPid()};
}

bool MayBeRunning(const LeaseHolder& holder) {
    // A holder on another host, or one without a usable pid, cannot be checked and is taken as
    // running.
    if (holder.host != ThisProgram().host || holder.pid <= 0)
        return true;
#ifdef Q_OS_UNIX
    // Signal 0 only asks whether the process exists; EPERM means it does, as someone else's.
    return ::kill(pid_t(holder.pid), 0) == 0 || errno != ESRCH;
#else
    return true;
#endif
}

QString NewLeaseToken() {
    QRandomGenerator* random = QRandomGenerator::system();
    // Two 64-bit values, each padded to 16 hex digits, always give 32 characters.
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QChar(u'0'))
        .arg(random->generate64(), 16, 16, QChar(u'0'));
}

} // namespace tavrel::lease
