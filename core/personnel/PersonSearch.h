#pragma once

#include "Person.h"
#include "PersonOrder.h"
#include "PersonnelSql.h"
#include "app/DatabaseConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// What the search bar and the department tree ask for; an empty text and an absent list ask
// for nothing. Every text is compared as typed, never read as SQL or as a pattern.
struct PersonQuery {
    QString userid;                        // exactly this personnel number
    QString name;                          // exactly this name
    QString terminal;                      // paired with this terminal
    std::optional<QList<int>> departments; // in one of these departments
    // False: `Picture` is not read and stays empty (a list that shows no photo need not hold
    // tens of thousands of them).
    bool picture = true;
};

// The persons that meet every condition, ordered by personnel number; nothing on a database
// failure.
std::optional<std::vector<Person>> SearchPersons(const app::DatabaseConnection& db,
                                                 const PersonQuery& query);

struct PersonRead {
    bool ok = false;              // false: the database failed
    std::optional<Person> person; // nothing when nobody has the number
};
PersonRead ReadPerson(const app::DatabaseConnection& db, const QString& userid);
// The same on a connection, inside a transaction it may hold; `Picture` is read as the query
// says.
PersonRead ReadPersonIn(const PersonnelStatements& db, const QString& userid, bool picture = true);

// The persons of these numbers as the database holds them now, in the order given, without
// their photos; a number nobody has any more is left out. Nothing on a database failure.
// Reads the rows of these numbers only, however many persons the table holds.
std::optional<std::vector<Person>> ReadPersons(const app::DatabaseConnection& db,
                                               const QStringList& userids);

// The terminals each of these persons is paired with, by personnel number, each person's in
// the order of their numbers as text; nothing on a database failure.
std::optional<std::map<QString, QStringList>> PairedTerminals(const app::DatabaseConnection& db,
                                                              const QStringList& userids);

// The personnel numbers of the persons that meet every condition, in this order: what a list
// of tens of thousands needs up front, the rest of each row read as it is shown. Nothing on a
// database failure, with what it said in `error`.
// The statement that lists them, with the values it binds: the numbers, and downwards the
// terms of the order, whose runs of equal values go the other way round.
QString ListingStatement(app::SqlDialect dialect, const PersonQuery& query,
                         const PersonOrder& order, QVariantMap& values);
std::optional<QStringList> ListUserids(const app::DatabaseConnection& db, const PersonQuery& query,
                                       const PersonOrder& order, QString& error);

} // namespace tavrel::personnel
