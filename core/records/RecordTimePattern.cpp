#include "records/RecordTimePattern.h"

namespace tavrel::records {

namespace {

QString Number(int value, bool twoDigits) {
    return twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                     : QString::number(value);
}

qsizetype RunLength(const QString& pattern, qsizetype from) {
    qsizetype end = from;
    while (end < pattern.size() && pattern[end] == pattern[from])
        ++end;
    return end - from;
}

} // namespace

QString FormatRecordTime(const QDateTime& time, const QString& pattern) {
    const QDate date = time.date();
    const QTime clock = time.time();
    QString text;
    text.reserve(pattern.size() + 8);
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'y') {
            // One or two letters give the short year, three or more the full one.
            const qsizetype run = RunLength(pattern, i);
            text += run <= 2 ? Number(date.year() % 100, true) : Number(date.year(), false);
            i += run;
            afterHour = false;
            continue;
        }
        if (c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') {
            const qsizetype length = std::min<qsizetype>(RunLength(pattern, i), 2);
            const bool twoDigits = length == 2;
            int value = 0;
            switch (c.unicode()) {
            case u'm':
                value = afterHour ? clock.minute() : date.month();
                break;
            case u'd':
                value = date.day();
                break;
            case u'h':
                value = clock.hour();
                break;
            case u'n':
                value = clock.minute();
                break;
            default:
                value = clock.second();
                break;
            }
            text += Number(value, twoDigits);
            afterHour = c == u'h';
            i += length;
            continue;
        }
        text += c == u'/' ? QChar(u'-') : c;
        ++i;
    }
    return text;
}

} // namespace tavrel::records
