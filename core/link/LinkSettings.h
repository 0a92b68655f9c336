#pragma once

#include <QMap>
#include <QString>
#include <chrono>

namespace tavrel::link {

using Milliseconds = std::chrono::milliseconds;

inline constexpr quint16 kDefaultTerminalPort = 5010;
inline constexpr Milliseconds kTcpConnectTimeout{3000};
inline constexpr Milliseconds kProbeSilenceTimeout{1000};
inline constexpr int kTcpReadErrorLimit = 3;
// The longest a wait for a reply goes on without looking whether the link was shut down.
inline constexpr Milliseconds kShutDownCheckInterval{100};
inline constexpr qint32 kUsbBaudRate = 57600; // USB virtual COM ports and the probe
inline constexpr qint32 kBusBaudRate = 9600;  // fixed COM ports and RS485 buses

// What a link needs from the system settings, copied once when the link is made so that a
// settings change never reaches a link in the middle of an exchange.
struct LinkSettings {
    Milliseconds comResponseTimeout{2000}; // silence after which a serial exchange fails
    Milliseconds netReadTimeout{5000};     // one TCP read; three of them fail the exchange
    Milliseconds delayTime{200};           // bus pause between commands in COM/RS485 mode
    QMap<int, QString> serialPorts;        // COM number -> device, ahead of the system list
};

} // namespace tavrel::link
