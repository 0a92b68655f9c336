/*
 * Lists the spellings a numeric card can have in the `Cardnum` column and counts how many other
 * persons hold any of them. The count statements are built once per process, one for each number
 * of spellings, and the matching statement is picked by the size of the spelling list.
 */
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
    // The last digit is always kept, so "000" becomes "0" rather than an empty string.
    while (first + 1 < card.size() && card.at(first) == u'0')
        ++first;
    QStringList spellings;
    // For "00123" the spellings are "123", "0123" and so on up to 20 characters: 18 spellings.
    for (QString spelling = card.mid(first); spelling.size() <= kCardColumnWidth;
         spelling.prepend(u'0'))
        spellings << spelling;
    if (spellings.isEmpty()) // longer than the column: only as typed
        spellings << card;
    return spellings;
}

std::optional<bool> CardHeldByOther(const PersonnelStatements& db, const QString& userid,
                                    const QString& card, QSqlError* error) {
    if (card.isEmpty())
        return false;
    // Placeholders and a statement for each count of spellings, made once: every saved person
    // asks.
    struct Statements {
        QStringList placeholders;
        QStringList statements;
    };
    // Statement k holds k + 1 placeholders, `:card0` to `:cardk`, for 21 statements in all.
    static const Statements made = [] {
        Statements all;
        for (qsizetype count = 0; count <= kCardColumnWidth; ++count) {
            all.placeholders << QStringLiteral(":card%1").arg(count);
            all.statements << QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid <> "
                                             ":userid AND Cardnum IN (%1)")
                                  .arg(all.placeholders.join(QStringLiteral(", ")));
        }
        return all;
    }();
    const QStringList spellings = CardSpellings(card);
    QVariantMap values{{QStringLiteral(":userid"), userid}};
    for (qsizetype i = 0; i < spellings.size(); ++i)
        values[made.placeholders[i]] = spellings[i];
    // n spellings pick statement n − 1, whose n placeholders are exactly the ones bound above.
    const auto holders = CountOf(db, made.statements[spellings.size() - 1], values, error);
    return holders ? std::optional<bool>(*holders > 0) : std::nullopt;
}

} // namespace tavrel::personnel
