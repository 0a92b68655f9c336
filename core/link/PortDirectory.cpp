/*
 * Builds the COM-number-to-device map from the settings and the system's port list. Configured
 * numbers go in first and are never overwritten by system ports.
 */
#include "PortDirectory.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace tavrel::link {
namespace {

// "COM12" -> 12; 0 for anything that is not a Windows-style port name.
int windowsPortNumber(const QString& name) {
    // COM0 and leading zeros don't match; letter case and surrounding spaces are ignored.
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(name.trimmed());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

PortDirectory::PortDirectory(QMap<int, QString> configured, QStringList systemPorts)
    : m_ports(std::move(configured)) {
    std::sort(systemPorts.begin(), systemPorts.end());
    for (int i = 0; i < systemPorts.size(); ++i) {
        const int named = windowsPortNumber(systemPorts[i]);
        // Other names are numbered by sorted position, so /dev/ttyACM0 and /dev/ttyUSB1 become 1
        // and 2; when two entries get the same number, the one sorted first stays.
        const int number = named > 0 ? named : i + 1;
        if (!m_ports.contains(number))
            m_ports.insert(number, systemPorts[i]);
    }
}

PortDirectory PortDirectory::fromSystem(const QMap<int, QString>& configured) {
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        system.append(info.portName());
#else
        system.append(info.systemLocation());
#endif
    }
    return PortDirectory(configured, system);
}

QString PortDirectory::deviceFor(int comNumber) const {
    return m_ports.value(comNumber);
}

QList<int> PortDirectory::discoveryOrder() const {
    QList<int> numbers = m_ports.keys();
    // QMap keys come in ascending order, so after reversing, the highest number is probed first.
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace tavrel::link
