/*
 * Fills a "Message" text with numbers: "%d of %d" with {3, 10} gives "3 of 10".
 */
#include "Message.h"

namespace tavrel::terminal {

QString Message::format(std::initializer_list<int> numbers) const {
    QString formatted = text();
    qsizetype from = 0;
    for (const int number : numbers) {
        const qsizetype at = formatted.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString digits = QString::number(number);
        formatted.replace(at, 2, digits);
        // Searching on after the inserted digits moves strictly forward. Extra numbers are
        // dropped, and unused "%d" markers stay.
        from = at + digits.size();
    }
    return formatted;
}

} // namespace tavrel::terminal
