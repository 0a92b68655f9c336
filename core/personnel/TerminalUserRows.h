#pragma once

#include "UserRecord.h"
#include "app/DatabaseConnection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// The rows of `Userinfo` and `UserPower` that the user transfers read and write. Every
// function reports a database failure rather than raising it: the loops name the person and
// go on, and the program stays usable.

// The persons paired with the terminal (`V_UserClient`), ordered by `Userid`; nothing when
// the query fails (the reason in *error). A group or verify mode the database holds as
// nothing, or as a number that is no byte, goes as 0.
std::optional<std::vector<PersonToSend>>
ReadPairedPersons(const app::DatabaseConnection& db, const QString& clientNumber, QString* error);

// The persons of `Userinfo` with these numbers, in the order given; numbers without a row
// are left out.
std::optional<std::vector<PersonToSend>> ReadPersons(const app::DatabaseConnection& db,
                                                     const QStringList& userids, QString* error);

// Whether `UserPower` pairs the person with the terminal; nothing when the query fails.
std::optional<bool> IsPaired(const app::DatabaseConnection& db, const QString& userid,
                             const QString& clientNumber, QString* error);

// Removes the person's pairing with the terminal; false with the reason when refused.
bool RemovePairing(const app::DatabaseConnection& db, const QString& userid,
                   const QString& clientNumber, QString* error);

// Stores the users a backup reads from one terminal. Each user is merged in a transaction
// of its own: the person's `Userinfo` row (a new person gets name, card, password, group,
// authority and verify mode; a known one keeps name and every other column, and keeps the
// card when the terminal has none) and the pairing with the terminal, whose `PowerFlag` is the
// authority. Either both rows are stored or neither.
class TerminalUserMerge {
public:
    TerminalUserMerge(const app::DatabaseConnection& db, QString clientNumber);

    // False with the database's words in *error; the person's rows are then as before.
    bool merge(const MemUser& user, QString* error);

private:
    bool exec(QSqlQuery& query, QString* error);

    QSqlDatabase m_db;
    QString m_clientNumber;
    QSqlQuery m_findPerson;
    QSqlQuery m_updatePerson;
    QSqlQuery m_updatePersonKeepCard;
    QSqlQuery m_insertPerson;
    QSqlQuery m_findPairing;
    QSqlQuery m_updatePairing;
    QSqlQuery m_insertPairing;
};

} // namespace tavrel::personnel
