#pragma once

#include <QDateTime>
#include <QString>

namespace tavrel::records {

// A record time in an export date pattern: yyyy and yy (year), m and mm (month), d and dd
// (day), h and hh (hour 0 to 23), n and nn (minute), s and ss (second), the one-letter forms
// without leading zero. An m or mm after an hour token, with anything but another token
// between, is the minute, so "hh:mm" reads as people expect. ":" prints ":" and "/" prints
// "-", the program's separators; every other character is copied as it is.
QString FormatRecordTime(const QDateTime& time, const QString& pattern);

} // namespace tavrel::records
