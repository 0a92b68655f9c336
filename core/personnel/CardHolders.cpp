#include "CardHolders.h"

#include "PersonnelSql.h"

#include <QVariantMap>
#include <algorithm>

namespace tavrel::personnel {
namespace {

// The width of `Cardnum`: no spelling is longer.
constexpr qsizetype kCardColumnWidth = 20;

bool allDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QStringList CardSpellings(const QString& card) {
    if (card.isEmpty() || !allDigits(card))
        return {card};
    qsizetype first = 0;
    while (first + 1 < card.size() && card.at(first) == u'0')
        ++first;
    QStringList spellings;
    for (QString spelling = card.mid(first); spelling.size() <= kCardColumnWidth;
         spelling.prepend(u'0'))
        spellings << spelling;
    if (spellings.isEmpty()) // longer than the column: only as typed
        spellings << card;
    return spellings;
}

std::optional<bool> CardHeldByOther(const QSqlDatabase& db, const QString& userid,
                                    const QString& card, QSqlError* error) {
    if (card.isEmpty())
        return false;
    QStringList placeholders;
    QVariantMap values{{QStringLiteral(":userid"), userid}};
    for (const QString& spelling : CardSpellings(card)) {
        placeholders << QStringLiteral(":card%1").arg(placeholders.size());
        values[placeholders.back()] = spelling;
    }
    const auto holders = CountOf(db,
                                 QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid <> "
                                                ":userid AND Cardnum IN (%1)")
                                     .arg(placeholders.join(QStringLiteral(", "))),
                                 values, error);
    return holders ? std::optional<bool>(*holders > 0) : std::nullopt;
}

} // namespace tavrel::personnel
