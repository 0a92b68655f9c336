#include "records/RecordTimePattern.h"

namespace tavrel::records {

namespace {

qsizetype RunLength(const QString& pattern, qsizetype from) {
    qsizetype end = from;
    while (end < pattern.size() && pattern[end] == pattern[from])
        ++end;
    return end - from;
}

// Two digits with a leading zero, or as few digits as the number needs; no QString::arg, as
// this runs for every exported record.
void AppendNumber(QString& out, int value, bool twoDigits) {
    if (value < 0) {
        out += QString::number(value);
        return;
    }
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (twoDigits && count == 1)
        digits[count++] = u'0';
    while (count > 0)
        out += QChar(digits[--count]);
}

// Characters a spreadsheet number format shows as they are without quoting.
bool PlainInSpreadsheet(QChar c) {
    return c == u' ' || c == u':' || c == u'-';
}

} // namespace

RecordTimePattern::RecordTimePattern(const QString& pattern) {
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'y') {
            // One or two letters give the short year, three or more the full one.
            const qsizetype run = RunLength(pattern, i);
            m_tokens.push_back({run <= 2 ? Part::ShortYear : Part::FullYear, run <= 2, {}});
            i += run;
            afterHour = false;
            continue;
        }
        if (c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') {
            const qsizetype length = std::min<qsizetype>(RunLength(pattern, i), 2);
            Part part = Part::Second;
            switch (c.unicode()) {
            case u'm':
                part = afterHour ? Part::Minute : Part::Month;
                break;
            case u'd':
                part = Part::Day;
                break;
            case u'h':
                part = Part::Hour;
                break;
            case u'n':
                part = Part::Minute;
                break;
            default:
                break;
            }
            m_tokens.push_back({part, length == 2, {}});
            afterHour = c == u'h';
            i += length;
            continue;
        }
        const QChar printed = c == u'/' ? QChar(u'-') : c;
        if (m_tokens.empty() || m_tokens.back().part != Part::Text)
            m_tokens.push_back({Part::Text, false, {}});
        m_tokens.back().text += printed;
        ++i;
    }
}

void RecordTimePattern::appendTo(QString& out, const RecordTimeParts& time) const {
    for (const Token& token : m_tokens) {
        switch (token.part) {
        case Part::Text:
            out += token.text;
            break;
        case Part::ShortYear:
            AppendNumber(out, time.year % 100, true);
            break;
        case Part::FullYear:
            AppendNumber(out, time.year, false);
            break;
        case Part::Month:
            AppendNumber(out, time.month, token.twoDigits);
            break;
        case Part::Day:
            AppendNumber(out, time.day, token.twoDigits);
            break;
        case Part::Hour:
            AppendNumber(out, time.hour, token.twoDigits);
            break;
        case Part::Minute:
            AppendNumber(out, time.minute, token.twoDigits);
            break;
        case Part::Second:
            AppendNumber(out, time.second, token.twoDigits);
            break;
        }
    }
}

std::optional<QString> RecordTimePattern::spreadsheetFormat() const {
    std::vector<Part> parts; // the date and time tokens alone, as the spreadsheet pairs them
    QString format;
    QChar lastLetter;
    for (const Token& token : m_tokens) {
        if (token.part == Part::Text) {
            // Other text goes in double quotes; a double quote itself is escaped outside them.
            bool quoted = false;
            for (const QChar c : token.text) {
                const bool inQuotes = c != u'"' && !PlainInSpreadsheet(c);
                if (inQuotes != quoted) {
                    format += u'"';
                    quoted = inQuotes;
                }
                if (c == u'"')
                    format += u'\\';
                format += c;
            }
            if (quoted)
                format += u'"';
            lastLetter = QChar();
            continue;
        }
        QChar letter;
        int count = token.twoDigits ? 2 : 1;
        switch (token.part) {
        case Part::ShortYear:
        case Part::FullYear:
            letter = u'y';
            count = token.part == Part::FullYear ? 4 : 2;
            break;
        case Part::Month:
        case Part::Minute:
            letter = u'm';
            break;
        case Part::Day:
            letter = u'd';
            break;
        case Part::Hour:
            letter = u'h';
            break;
        default:
            letter = u's';
            break;
        }
        // "mm" followed by "m" would read as a month name, "dd" and "d" as a weekday.
        if (letter == lastLetter)
            return std::nullopt;
        format += QString(count, letter);
        lastLetter = letter;
        parts.push_back(token.part);
    }
    if (parts.empty())
        return std::nullopt;
    // A spreadsheet takes "m" for the minute right after an hour or right before a second,
    // and for the month everywhere else.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] != Part::Month && parts[i] != Part::Minute)
            continue;
        const bool readAsMinute = (i > 0 && parts[i - 1] == Part::Hour) ||
                                  (i + 1 < parts.size() && parts[i + 1] == Part::Second);
        if (readAsMinute != (parts[i] == Part::Minute))
            return std::nullopt;
    }
    return format;
}

QString FormatRecordTime(const QDateTime& time, const QString& pattern) {
    QString text;
    text.reserve(pattern.size() + 8);
    RecordTimePattern(pattern).appendTo(text, TimePartsOf(time));
    return text;
}

} // namespace tavrel::records
