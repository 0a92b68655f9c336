/*
 * Turns typed day and month text into dates. A strict shape check runs first, then Qt's parse,
 * which rejects dates that do not exist.
 */
#include "timecard/DateInput.h"

#include <QRegularExpression>

namespace tavrel::timecard {

std::optional<QDate> ParseDay(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QDate> ParseMonth(const QString& text) {
    // "2024-13" becomes "2024-13-01", which is not a valid date, so a month outside 01 to 12
    // yields nothing.
    return ParseDay(text + QStringLiteral("-01"));
}

} // namespace tavrel::timecard
