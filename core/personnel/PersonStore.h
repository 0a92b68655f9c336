#pragma once

#include "Person.h"
#include "PersonChecks.h"
#include "PersonnelSql.h"
#include "app/DatabaseConnection.h"

#include <QSqlError>
#include <QStringList>
#include <optional>

namespace tavrel::personnel {

struct PersonSaveResult {
    PersonCheck check; // None when stored
    QSqlError error;   // DatabaseError only
    bool ok() const { return check.ok(); }
};

// Checks and stores a person in one transaction: the checks see what the database holds at
// that moment, and a refusal or a failure stores nothing.
// Adding: the person's pairings become `terminals` (made by hand, `PowerFlag` 0), or none.
// Changing: every column is written from `person`, and only the values that differ from the
// stored person are checked; the pairings are replaced only when `terminals` is given.
PersonSaveResult SavePerson(const app::DatabaseConnection& db, const Person& person, SaveMode mode,
                            const std::optional<QStringList>& terminals = std::nullopt);

// Where the texts of a person come from.
enum class TextSource {
    Typed,   // the editor or the command line: tabs and line breaks are refused
    Written, // a personnel file: kept as the file holds them (see PersonFacts::controlsKept)
};

// The same checks and writes inside a transaction the caller holds and commits, so that
// several persons are stored all or none.
PersonSaveResult SavePersonIn(const PersonnelStatements& db, const Person& person, SaveMode mode,
                              const std::optional<QStringList>& terminals,
                              TextSource source = TextSource::Typed);

// What the checks need to know from the database about an entry (the editor asks when the
// number or card field is left); nothing on a database failure.
std::optional<PersonFacts> ReadPersonFacts(const app::DatabaseConnection& db, const Person& person,
                                           const QStringList& terminals = {});

// The message of a refused or failed save in the active language; empty when stored.
QString PersonSaveMessage(const PersonSaveResult& result);

} // namespace tavrel::personnel
