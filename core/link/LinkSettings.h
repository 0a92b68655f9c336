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
// However a terminal keeps an exchange going (interim replies without end, a reply one byte
// at a time), the exchange fails as a time-out once it has lasted this many of its time-outs:
// the serial reply time-out, or one TCP read time-out (so no longer than a silent terminal).
inline constexpr int kExchangeLimitFactor = 3;
// How often a wait of the link looks whether the operation was stopped.
inline constexpr Milliseconds kStopPollInterval{50};
inline constexpr qint32 kUsbBaudRate = 57600; // USB virtual COM ports and the probe
inline constexpr qint32 kBusBaudRate = 9600;  // fixed COM ports and RS485 buses

// What a link needs from the system settings, copied once when the link is made so that a
// settings change never reaches a link in the middle of an exchange.
struct LinkSettings {
    Milliseconds comResponseTimeout{2000}; // silence after which a serial exchange fails
    Milliseconds netReadTimeout{5000};     // one TCP read; three of them fail the exchange
    Milliseconds delayTime{200};           // bus pause between commands in COM/RS485 mode
    QMap<int, QString> serialPorts;        // COM number -> device, ahead of the system list

    // The longest one exchange may last, whatever arrives meanwhile.
    Milliseconds exchangeLimit(bool tcp) const {
        return (tcp ? netReadTimeout : comResponseTimeout) * kExchangeLimitFactor;
    }
};

} // namespace tavrel::link
