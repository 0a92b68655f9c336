#include "LeaseOwner.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSysInfo>

namespace tavrel::lease {

LeaseHolder ThisProgram() {
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return {host, QCoreApplication::applicationPid()};
}

QString NewLeaseToken() {
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QChar(u'0'))
        .arg(random->generate64(), 16, 16, QChar(u'0'));
}

} // namespace tavrel::lease
