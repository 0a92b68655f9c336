#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <variant>

namespace tavrel::settings {

inline constexpr int kNetworkBlockSize = 27;
inline constexpr int kTerminalTcpPort = 5010;

// The network settings as a terminal reports them. A write sends the block read back whole
// with only the fields the administrator changed replaced, so whatever the program does not
// understand (and the MAC address, which it never writes) goes back as it came.
class NetworkBlock {
public:
    // Nothing when fewer than 27 bytes arrived.
    static std::optional<NetworkBlock> Decode(QByteArrayView data);

    QString ipAddress() const;
    QString subnetMask() const;
    QString gateway() const;
    QString serverAddress() const;
    // Six two-digit upper-case hexadecimal numbers joined by "-".
    QString macAddress() const;
    int port() const;
    const QByteArray& bytes() const { return m_bytes; }

private:
    explicit NetworkBlock(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QString dotted(int offset) const;

    QByteArray m_bytes;
};

// The fields an administrator may change; an empty one keeps the terminal's value.
struct NetworkChanges {
    std::optional<QString> ipAddress;
    std::optional<QString> gateway;
    std::optional<QString> subnetMask;
    std::optional<QString> serverAddress;
};

enum class NetworkField { IpAddress, Gateway, SubnetMask, ServerAddress };

struct NetworkRefusal {
    NetworkField field;
    friend bool operator==(const NetworkRefusal&, const NetworkRefusal&) = default;
};

// Four decimal numbers 0 to 255 joined by "."; 255.255.255.255 is refused as well, as it is
// no address a terminal can have.
std::optional<QByteArray> ParseDottedAddress(const QString& text);

// The 27 bytes to send: the block read with the changed fields in place, the terminal's
// port set to 5010 and byte 25 to 0. The first invalid address, in the order IP, gateway,
// subnet mask, server, refuses the whole write.
std::variant<QByteArray, NetworkRefusal> EncodeNetworkBlock(const NetworkBlock& read,
                                                            const NetworkChanges& changes);

// The message box text for an invalid address, in the active language.
QString NetworkRefusalText(NetworkRefusal refusal);

} // namespace tavrel::settings
