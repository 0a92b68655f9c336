#pragma once

#include "PersonnelSql.h"
#include "app/DatabaseQueries.h"

#include <QSqlError>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// `PowerFlag` of a pairing made by hand (the editor, the permission tree, the command line);
// backup writes the authority the terminal reported instead.
inline constexpr int kManualPowerFlag = 0;

// Terminal numbers as the registry keeps them ("007" is terminal 7), each once, in the order
// first given.
QStringList CanonicalTerminals(const QStringList& terminals);

// Of these terminal numbers, those the registry does not hold; nothing on a database failure.
std::optional<QStringList> UnregisteredTerminals(const PersonnelStatements& db,
                                                 const QStringList& terminals, QSqlError* error);

// Makes `rows` the person's only pairings, inside the caller's transaction. False with the
// error on the first statement that fails; the caller rolls back, so the person keeps the
// pairings they had.
bool WritePairings(const PersonnelStatements& db, const QString& userid,
                   const std::vector<app::Pairing>& rows, QSqlError* error);

enum class PairingOutcome {
    Done,
    PersonMissing,   // "Msg115"
    TerminalMissing, // a terminal is not registered
    SourceSkipped,   // copying: the source person among the targets is left alone
    DatabaseError,   // nothing of this person was changed
};

struct PairingResult {
    PairingOutcome outcome = PairingOutcome::Done;
    QString detail; // the unregistered terminals
    QSqlError error;
    bool ok() const { return outcome == PairingOutcome::Done; }
};

// The person's pairings become exactly these terminals (hand-made: `PowerFlag` 0), in one
// transaction: whatever fails, the person keeps the old pairings.
PairingResult ReplacePairings(const app::DatabaseConnection& db, const QString& userid,
                              const QStringList& terminals);

struct CopyPowerResult {
    PairingOutcome source = PairingOutcome::Done; // PersonMissing when there is no such person
    QSqlError sourceError;                        // source DatabaseError only
    std::vector<PairingResult> targets;           // one per target, in order
};

// Whether there is a person to copy from: Done, PersonMissing or DatabaseError. Asked before
// the administrator is asked to confirm a copy.
PairingResult CheckCopySource(const app::DatabaseConnection& db, const QString& source);

// Called after each target with the number of targets done so far.
using CopyProgress = std::function<void(std::size_t done)>;

// Gives every target the source person's group, verify mode and pairings (with the source's
// `PowerFlag` values), one transaction per target: a target is changed wholly or not at all.
CopyPowerResult CopyPower(const app::DatabaseConnection& db, const QString& source,
                          const QStringList& targets, const CopyProgress& progress = {});

// The paired terminals of each person, in the order of `pairings`: the terminal column of the
// personnel grid joins them with ",".
std::map<QString, QStringList> TerminalsByPerson(const std::vector<app::Pairing>& pairings);

// The message of an outcome in the active language; empty for Done.
QString PairingMessage(const PairingResult& result);

// The message when a person's pairings could not be read, in the active language.
QString PairingsNotReadText(const QSqlError& error);

} // namespace tavrel::personnel
