/*
 * Rewrites a typed terminal address into the single spelling the registry keeps.
 * ParseTerminalAddress splits host and port, LooksNumeric decides whether the resolver would read
 * the host as a number, and only such hosts are rebuilt by ParseDecimalIpv4 and DottedIpv4.
 */
#include "TerminalAddress.h"

#include "TcpChannel.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace tavrel::link {
namespace {

constexpr int kMaxOctetDigits = 3;
constexpr int kMaxOctet = 255;

// What the resolver would take for an address in numbers-and-dots notation rather than a
// name: parts of digits, or of "0x" and hexadecimal digits, joined by dots.
bool LooksNumeric(const QString& host) {
    static const QRegularExpression numeric(QStringLiteral("^(?:[0-9]+|0[xX][0-9a-fA-F]*|\\.)*$"));
    return numeric.match(host).hasMatch();
}

} // namespace

std::optional<QByteArray> ParseDecimalIpv4(QStringView text) {
    const auto parts = text.split(u'.');
    if (parts.size() != kIpv4Octets)
        return std::nullopt;
    QByteArray octets;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > kMaxOctetDigits ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        // At most three checked digits, so toInt cannot fail, and "010" gives 10, not octal 8.
        const int value = part.toInt();
        if (value > kMaxOctet)
            return std::nullopt;
        octets.append(static_cast<char>(value));
    }
    return octets;
}

QString DottedIpv4(QByteArrayView octets) {
    QStringList parts;
    for (const char octet : octets)
        parts << QString::number(static_cast<std::uint8_t>(octet));
    return parts.join(u'.');
}

std::optional<QString> CanonicalTerminalAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto parsed = ParseTerminalAddress(trimmed);
    if (!parsed)
        return std::nullopt;
    // Host names stay as typed; "10.9" or "0x0a.0.0.9" is refused below.
    if (!LooksNumeric(parsed->host))
        return trimmed;
    const auto octets = ParseDecimalIpv4(parsed->host);
    if (!octets)
        return std::nullopt;
    const QString host = DottedIpv4(*octets);
    return trimmed.contains(u':') ? host + u':' + QString::number(parsed->port) : host;
}

} // namespace tavrel::link
