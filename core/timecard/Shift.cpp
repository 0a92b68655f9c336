/*
 * Converts a shift's clock times and work days between their text forms and the minute counts and
 * weekday bit sets used elsewhere. Each parser returns nothing for text it does not accept.
 */
#include "timecard/Shift.h"

#include <QRegularExpression>

namespace tavrel::timecard {

std::optional<int> ParseClock(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    // The pattern accepts any two digits, so this check refuses "24:00" or "12:60"; "07:30" gives
    // 450.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

QString ClockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<WorkDays> ParseWorkDays(const QString& text) {
    static const QRegularExpression range(QStringLiteral("^([1-7])-([1-7])$"));
    static const QRegularExpression list(QStringLiteral("^[1-7](,[1-7])*$"));
    WorkDays days = 0;
    if (const auto match = range.match(text); match.hasMatch()) {
        const int first = match.captured(1).toInt();
        const int last = match.captured(2).toInt();
        // A range must run forward: "5-1" is refused, and "3-3" is Wednesday alone.
        if (first > last)
            return std::nullopt;
        for (int day = first; day <= last; ++day)
            days |= 1U << day;
        return days;
    }
    if (!list.match(text).hasMatch())
        return std::nullopt;
    for (const QString& day : text.split(u','))
        days |= 1U << day.toInt();
    return days;
}

QString WorkDaysText(WorkDays days) {
    QString text;
    for (int day = 1; day <= 7; ++day) {
        if ((days >> day) & 1U)
            text += QChar(u'0' + day);
    }
    return text;
}

} // namespace tavrel::timecard
