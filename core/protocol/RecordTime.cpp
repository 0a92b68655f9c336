#include "RecordTime.h"

#include <array>

namespace tavrel::protocol {
namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kDaysPerFourYears = 1461;
constexpr int kBaseYear = 2000;
const QDate kSecondsEpoch(2000, 1, 2);

// The legacy calendar: a day count to a date. It is not the Gregorian calendar: it never
// yields 31 December of a leap year and turns some day counts into 31 December early.
QDate legacyDate(std::uint32_t days) {
    if ((days + 366) % kDaysPerFourYears == 0)
        return QDate(kBaseYear + int(days / 366), 12, 31);
    days -= (days + 365) / kDaysPerFourYears;
    const std::uint32_t year = days / 365;
    std::uint32_t day = days % 365 + 1;
    if (year % 4 == 0) {
        // 2100 and later century years have no 29 February; such values lie beyond what
        // terminals record, and read as the next day rather than as no date at all.
        if (day == 60)
            return QDate::isLeapYear(kBaseYear + int(year)) ? QDate(kBaseYear + int(year), 2, 29)
                                                            : QDate(kBaseYear + int(year), 3, 1);
        if (day > 60)
            --day;
    }
    static constexpr std::array<std::uint32_t, 12> kMonthLengths{31, 28, 31, 30, 31, 30,
                                                                 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (month < 11 && day > kMonthLengths[std::size_t(month)]) {
        day -= kMonthLengths[std::size_t(month)];
        ++month;
    }
    QDate date(kBaseYear + int(year), month + 1, int(day));
    // Two day counts of the calendar land on New Year's Day when the terminals meant the
    // last day of the year before.
    if (date == QDate(2013, 1, 1) || date == QDate(2017, 1, 1))
        date = date.addDays(-1);
    return date;
}

QTime timeOfDay(std::uint32_t seconds) {
    return QTime(int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

} // namespace

QDateTime DecodeRecordTime(std::uint32_t value, RecordTimeEncoding encoding) {
    if (encoding == RecordTimeEncoding::Seconds)
        return QDateTime(kSecondsEpoch, QTime(0, 0), Qt::UTC).addSecs(qint64(value));
    return QDateTime(legacyDate(value / kSecondsPerDay), timeOfDay(value % kSecondsPerDay),
                     Qt::UTC);
}

std::optional<std::uint32_t> EncodeRecordTime(const QDateTime& time, RecordTimeEncoding encoding) {
    const QDateTime wallClock(time.date(), time.time(), Qt::UTC);
    if (encoding == RecordTimeEncoding::Seconds) {
        const qint64 seconds = QDateTime(kSecondsEpoch, QTime(0, 0), Qt::UTC).secsTo(wallClock);
        if (seconds < 0 || seconds > qint64(UINT32_MAX))
            return std::nullopt;
        return std::uint32_t(seconds);
    }
    // The legacy calendar drifts from the real one by at most a few days; look around the
    // real day count for the one that decodes to this date.
    const qint64 approximate = QDate(kBaseYear, 1, 1).daysTo(time.date());
    const std::uint32_t secondsOfDay = std::uint32_t(time.time().msecsSinceStartOfDay() / 1000);
    for (qint64 days = approximate - 3; days <= approximate + 3; ++days) {
        if (days < 0 || days > qint64(UINT32_MAX / kSecondsPerDay) - 1)
            continue;
        if (legacyDate(std::uint32_t(days)) == time.date())
            return std::uint32_t(days) * kSecondsPerDay + secondsOfDay;
    }
    return std::nullopt;
}

} // namespace tavrel::protocol
