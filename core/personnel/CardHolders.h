#pragma once

#include "PersonnelSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrel::personnel {

// A card number is a number to the terminals: 5, 05 and 00005 are one card there, so the
// database gives it to one person only, however it was typed.

// Every way the card's number can stand in the `Cardnum` column: without leading zeros and
// with each count of them that fits. A card that is not all digits only as it stands.
QStringList CardSpellings(const QString& card);

// Whether a person other than `userid` holds the card, in any of its spellings; nothing on a
// database failure, with the error in *error. An empty card is nobody's.
std::optional<bool> CardHeldByOther(const PersonnelStatements& db, const QString& userid,
                                    const QString& card, QSqlError* error);

} // namespace tavrel::personnel
