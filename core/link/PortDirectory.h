#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tavrel::link {

// Maps the COM port numbers the registry speaks of to serial devices. A number given in the
// settings' [SerialPorts] section wins; otherwise COM N is the N-th port the system lists
// (sorted by device path, so that the numbering does not change between runs). On Windows
// the system list already carries the numbers ("COM3").
class PortDirectory {
public:
    PortDirectory() = default;
    PortDirectory(QMap<int, QString> configured, QStringList systemPorts);

    // Configured ports plus the ports the system lists now.
    static PortDirectory fromSystem(const QMap<int, QString>& configured);

    QString deviceFor(int comNumber) const;

    // The numbers to probe when looking for a USB terminal: every known port, the last
    // listed first.
    QList<int> discoveryOrder() const;

private:
    QMap<int, QString> m_ports;
};

} // namespace tavrel::link
