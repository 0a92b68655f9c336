#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tavrel::protocol {

// "A5 00 4F": upper-case pairs separated by single spaces.
QString HexBytes(QByteArrayView bytes);

// Reads hexadecimal pairs, written together or separated by spaces, colons or dashes.
// Nothing when a group has an odd digit count or a character that is not a hex digit.
std::optional<QByteArray> ParseHexBytes(const QString& text);

} // namespace tavrel::protocol
