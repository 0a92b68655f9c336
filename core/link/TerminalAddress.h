#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The text of a network terminal's address as people type it and as the registry keeps it.
// The system resolver reads "010.0.0.9" as octal (8.0.0.9) and "10.9" as 10.0.0.9, while a
// terminal's network block takes every octet as decimal; so the registry keeps one spelling
// of each numeric address, the one every reader takes for the same host.
namespace tavrel::link {

inline constexpr int kIpv4Octets = 4;

// Four decimal numbers 0 to 255 of at most three digits joined by "." (leading zeros are
// decimal like the rest): the four bytes, first octet first.
std::optional<QByteArray> ParseDecimalIpv4(QStringView text);
// The four bytes as decimal numbers without leading zeros joined by ".".
QString DottedIpv4(QByteArrayView octets);

// The address the registry keeps for "HOST" or "HOST:PORT" (IPv6 as "[ADDR]:PORT" or bare):
// a host that the resolver would read as a number (digits, dots, "0x") must be four decimal
// octets and is written without leading zeros, and a port without them; host names and IPv6
// addresses stay as typed, trimmed. Nothing for text no terminal can be reached at: an octet
// above 255, a numeric host of other than four parts or with a hexadecimal part, a port
// outside 1 to 65535, an empty host.
std::optional<QString> CanonicalTerminalAddress(const QString& text);

} // namespace tavrel::link
