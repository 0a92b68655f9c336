/*
 * Formats bytes as upper-case hex separated by spaces, and parses hex text back one separated
 * group at a time.
 */
#include "HexText.h"

#include <QRegularExpression>

namespace tavrel::protocol {

QString HexBytes(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

std::optional<QByteArray> ParseHexBytes(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s:-]+"));
    static const QRegularExpression pairs(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    QByteArray bytes;
    // "A5:004f" gives A5 00 4F and "A54" gives nothing. Empty or separator-only text gives an
    // empty array, not nothing.
    for (const QString& token : text.split(separators, Qt::SkipEmptyParts)) {
        if (!pairs.match(token).hasMatch())
            return std::nullopt;
        bytes.append(QByteArray::fromHex(token.toLatin1()));
    }
    return bytes;
}

} // namespace tavrel::protocol
