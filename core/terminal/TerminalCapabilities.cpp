/*
 * Decides what a terminal supports from its model name and firmware version text. Both checks
 * compare case-sensitively, with no lookup against the terminal itself.
 */
#include "TerminalCapabilities.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavrel::terminal {
namespace {

constexpr int kSecondsMarker = 0x80;
const QString kNewUserFormatsFrom = QStringLiteral("1.53");

} // namespace

bool IsExtendedModel(const QString& model) {
    static const QStringList extended{QStringLiteral("MK700"), QStringLiteral("R40"),
                                      QStringLiteral("LP700"), QStringLiteral("HX20"),
                                      QStringLiteral("HY20")};
    // The model must match a listed name exactly; "MK700X" or "mk700" does not count.
    return extended.contains(model, Qt::CaseSensitive);
}

bool SecondsTimestamps(const QString& firmwareVersion) {
    if (firmwareVersion.size() < 8)
        return false;
    static const QRegularExpression hexPair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    const QString digits = firmwareVersion.mid(6, 2);
    // A version whose seventh and eighth characters are "80" qualifies. "7F" or "G1" does not.
    return hexPair.match(digits).hasMatch() && digits.toInt(nullptr, 16) >= kSecondsMarker;
}

bool UsesNewUserFormats(const QString& model, const QString& firmwareVersion) {
    if (model.contains(QStringLiteral("HX")) || model.contains(QStringLiteral("HY")) ||
        model.contains(QStringLiteral("MK-N")))
        return true;
    // Shorter texts compare as if padded with zero characters, which sort first.
    return QStringView(firmwareVersion).mid(1, 4).compare(kNewUserFormatsFrom) >= 0;
}

} // namespace tavrel::terminal
