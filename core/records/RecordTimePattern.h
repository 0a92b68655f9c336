#pragma once

#include "records/ExportRow.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tavrel::records {

// A record time in an export date pattern: yyyy and yy (year), m and mm (month), d and dd
// (day), h and hh (hour 0 to 23), n and nn (minute), s and ss (second), the one-letter forms
// without leading zero. An m or mm after an hour token, with anything but another token
// between, is the minute, so "hh:mm" reads as people expect. ":" prints ":" and "/" prints
// "-", the program's separators; every other character is copied as it is.
QString FormatRecordTime(const QDateTime& time, const QString& pattern);

// A pattern read once, for formatting many times.
class RecordTimePattern {
public:
    explicit RecordTimePattern(const QString& pattern);

    // Appends the time as FormatRecordTime writes it.
    void appendTo(QString& out, const RecordTimeParts& time) const;

    // The same pattern as a spreadsheet number format, so that a date-time cell shows what the
    // text file shows. Nothing when a spreadsheet would read the pattern otherwise (a month
    // next to seconds, a minute with no hour or second beside it, two tokens of one letter run
    // together) or when it holds no date or time at all.
    std::optional<QString> spreadsheetFormat() const;

private:
    enum class Part { Text, ShortYear, FullYear, Month, Day, Hour, Minute, Second };
    struct Token {
        Part part;
        bool twoDigits; // for the numbers
        QString text;   // for Text
    };

    std::vector<Token> m_tokens;
};

} // namespace tavrel::records
