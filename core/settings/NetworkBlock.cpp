/*
 * Reads and writes a terminal's 27-byte network block at fixed offsets: IP at 0, subnet mask at 4,
 * MAC at 8 to 13, gateway at 14, server at 18, and a big-endian port at 23 and 24. Decode keeps a
 * copy of exactly the first 27 bytes, so every accessor indexes inside it. EncodeNetworkBlock
 * starts from those bytes, overwrites only the addresses that were changed, then forces the port
 * and byte 25. ParseDottedAddress validates each typed address, and NetworkRefusalText turns the
 * first invalid one into message text.
 */
#include "NetworkBlock.h"

#include "app/ActiveLanguage.h"
#include "link/TerminalAddress.h"

#include <QStringList>
#include <tuple>

namespace tavrel::settings {
namespace {

constexpr int kIpOffset = 0;
constexpr int kMaskOffset = 4;
constexpr int kMacOffset = 8;
constexpr int kMacSize = 6;
constexpr int kGatewayOffset = 14;
constexpr int kServerOffset = 18;
constexpr int kPortOffset = 23;
constexpr int kZeroOffset = 25;
constexpr int kAddressSize = link::kIpv4Octets;

// The cast to uint8_t makes bytes from 0x80 up read as 128 to 255 rather than as negative numbers.
int ByteAt(const QByteArray& bytes, int offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

} // namespace

// Bytes past the 27th are dropped and a shorter input gives nothing, so the accessors can never
// read past the end.
std::optional<NetworkBlock> NetworkBlock::Decode(QByteArrayView data) {
    if (data.size() < kNetworkBlockSize)
        return std::nullopt;
    return NetworkBlock(data.first(kNetworkBlockSize).toByteArray());
}

QString NetworkBlock::dotted(int offset) const {
    return link::DottedIpv4(QByteArrayView(m_bytes).sliced(offset, kAddressSize));
}

QString NetworkBlock::ipAddress() const {
    return dotted(kIpOffset);
}

QString NetworkBlock::subnetMask() const {
    return dotted(kMaskOffset);
}

QString NetworkBlock::gateway() const {
    return dotted(kGatewayOffset);
}

QString NetworkBlock::serverAddress() const {
    return dotted(kServerOffset);
}

QString NetworkBlock::macAddress() const {
    QStringList parts;
    for (int i = 0; i < kMacSize; ++i)
        parts << QStringLiteral("%1").arg(ByteAt(m_bytes, kMacOffset + i), 2, 16, QChar(u'0'));
    return parts.join(u'-').toUpper();
}

int NetworkBlock::port() const {
    // Bytes 0x13 and 0x92 give 19 << 8 | 146 = 5010.
    return ByteAt(m_bytes, kPortOffset) << 8 | ByteAt(m_bytes, kPortOffset + 1);
}

std::optional<QByteArray> ParseDottedAddress(const QString& text) {
    auto octets = link::ParseDecimalIpv4(text);
    if (octets == QByteArray(kAddressSize, '\xFF'))
        return std::nullopt;
    return octets;
}

std::variant<QByteArray, NetworkRefusal> EncodeNetworkBlock(const NetworkBlock& read,
                                                            const NetworkChanges& changes) {
    // The order of this array, not the order of the offsets, decides which refusal is reported
    // when several addresses are invalid. The tuples hold references to the optionals in
    // `changes`.
    const std::tuple<NetworkField, const std::optional<QString>&, int> fields[] = {
        {NetworkField::IpAddress, changes.ipAddress, kIpOffset},
        {NetworkField::Gateway, changes.gateway, kGatewayOffset},
        {NetworkField::SubnetMask, changes.subnetMask, kMaskOffset},
        {NetworkField::ServerAddress, changes.serverAddress, kServerOffset},
    };
    QByteArray block = read.bytes();
    for (const auto& [field, text, offset] : fields) {
        // A field that was not changed keeps the terminal's own bytes.
        if (!text)
            continue;
        const auto octets = ParseDottedAddress(*text);
        if (!octets)
            return NetworkRefusal{field};
        // The replacement has the same length as the bytes it replaces, so the block stays 27
        // bytes long.
        block.replace(offset, kAddressSize, *octets);
    }
    // Whatever port was read, 5010 is written as the high byte 19 (0x13) and the low byte 146
    // (0x92).
    block[kPortOffset] = static_cast<char>(kTerminalTcpPort >> 8);
    block[kPortOffset + 1] = static_cast<char>(kTerminalTcpPort & 0xFF);
    block[kZeroOffset] = '\0';
    return block;
}

QString NetworkRefusalText(NetworkRefusal refusal) {
    switch (refusal.field) {
    case NetworkField::IpAddress:
        return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg124"),
                             QStringLiteral("输入的IP不合法！"));
    case NetworkField::Gateway:
        return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg127"),
                             QStringLiteral("输入的默认网关不合法！"));
    case NetworkField::SubnetMask:
        return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg130"),
                             QStringLiteral("输入的子网掩码不合法！"));
    case NetworkField::ServerAddress:
        // ServerAddress falls through to the return after the switch, which also covers any value
        // outside the enum.
        break;
    }
    return app::LangText(QStringLiteral("Message"), QStringLiteral("Msg136"),
                         QStringLiteral("输入的服务器IP不合法！"));
}

} // namespace tavrel::settings
