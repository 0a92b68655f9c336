/*
 * Turns record times into their printed parts, either by reading the database's fixed-position
 * spelling or from a QDateTime. It also builds an ExportRow whose text fields view a
 * ListedRecord's strings instead of copying them.
 */
#include "records/ExportRow.h"

#include <array>

namespace tavrel::records {

namespace {

// The number of `count` digits at `from`, or -1.
int DigitsAt(QStringView text, qsizetype from, qsizetype count) {
    // A text that ends before the part, such as one holding only a date, gives -1 for that part.
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // At most four digits, so the value cannot overflow.
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

RecordTimeParts StoredTimeParts(QStringView text) {
    // Where year, month, day, hour, minute and second stand, and their digits.
    constexpr std::array<std::pair<qsizetype, qsizetype>, 6> kPositions{
        {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    std::array<int, 6> numbers{};
    for (std::size_t i = 0; i < kPositions.size(); ++i)
        numbers[i] = DigitsAt(text, kPositions[i].first, kPositions[i].second);
    RecordTimeParts parts;
    // A -1 from any missing or non-digit part makes the check fail, so the date keeps its zeros.
    // The date and the time are judged separately: a good date with a broken time keeps the date
    // and leaves the time at -1.
    if (QDate::isValid(numbers[0], numbers[1], numbers[2]))
        std::tie(parts.year, parts.month, parts.day) = std::tie(numbers[0], numbers[1], numbers[2]);
    if (QTime::isValid(numbers[3], numbers[4], numbers[5]))
        std::tie(parts.hour, parts.minute, parts.second) =
            std::tie(numbers[3], numbers[4], numbers[5]);
    return parts;
}

RecordTimeParts TimePartsOf(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

ExportRow ExportRowOf(const ListedRecord& record) {
    // The views point into the record's strings, so the row is valid only while the record lives
    // unchanged.
    return {record.userid,     record.name,       TimePartsOf(record.checkTime),
            record.sensorid,   record.clientName, record.checkType,
            record.statusText, record.deptName,   record.duty};
}

} // namespace tavrel::records
