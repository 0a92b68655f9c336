/*
 * Keeps the pairings between persons and terminals (UserPower rows) and copies one person's rights
 * to others. ReplacePairings checks the person and every terminal, then replaces the person's rows
 * inside one transaction. CopyPower reads the source's group, verify mode and pairings once, then
 * applies them to each target in that target's own transaction. Both write an audit row when
 * something reached the database. PairingMessage and PairingsNotReadText turn outcomes into the
 * texts shown to users.
 */
#include "TerminalPairings.h"

#include "PersonChecks.h"
#include "PersonnelSql.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseTransaction.h"
#include "app/QueryRows.h"
#include "app/TerminalRegistry.h"
#include "audit/AuditTrail.h"

#include <QVariant>

namespace tavrel::personnel {
namespace {

// The outcome detail stays empty; the error text itself is carried in the result.
PairingResult databaseError(const QSqlError& error) {
    return {PairingOutcome::DatabaseError, {}, error};
}

// Group and verify mode stay as variants, so they are written back exactly as read, a null value
// included.
struct SourcePower {
    QVariant groupid;
    QVariant userFlag;
    std::vector<app::Pairing> pairings;
};

// The source person's group, verify mode and pairings; nothing when there is no such person
// (`found` false) or the database fails (`error` set).
std::optional<SourcePower> readSource(const QSqlDatabase& db, const QString& source, bool* found,
                                      QSqlError* error) {
    *found = false;
    QSqlQuery query(db);
    const QVariantMap values{{QStringLiteral(":userid"), source}};
    if (!RunBound(query,
                  QStringLiteral("SELECT Groupid, UserFlag FROM Userinfo WHERE Userid = :userid"),
                  values)) {
        *error = query.lastError();
        return std::nullopt;
    }
    // No row means no such person: `found` stays false and `error` stays untouched, which is how
    // CopyPower tells this apart from a failure.
    if (!query.next())
        return std::nullopt;
    *found = true;
    SourcePower power{query.value(0), query.value(1), {}};
    if (!RunBound(query,
                  QStringLiteral("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = "
                                 ":userid ORDER BY ClientNumber"),
                  values)) {
        *error = query.lastError();
        return std::nullopt;
    }
    // Each pairing keeps the source's userid, but WritePairings writes under the target's id, so
    // only the terminal and power flag carry over.
    while (query.next())
        power.pairings.push_back({source, query.value(0).toString(), query.value(1).toInt()});
    // This check catches an error that stopped the loop early and would otherwise look like the
    // end of the rows.
    if (!app::AllRowsRead(query)) {
        *error = query.lastError();
        return std::nullopt;
    }
    return power;
}

PairingResult copyTo(const QSqlDatabase& db, const SourcePower& power, const QString& target) {
    app::DatabaseTransaction transaction(db);
    QSqlError error;
    // The target is checked inside the transaction, so the check and the writes see the same
    // state.
    const auto stored = PersonStored(db, target, &error);
    if (!stored)
        return databaseError(error);
    // A missing target returns before any write, so nothing is changed for it.
    if (!*stored)
        return {PairingOutcome::PersonMissing, {}, {}};
    QSqlQuery update(db);
    if (!RunBound(update,
                  QStringLiteral("UPDATE Userinfo SET Groupid = :groupid, UserFlag = :userflag "
                                 "WHERE Userid = :userid"),
                  {{QStringLiteral(":groupid"), power.groupid},
                   {QStringLiteral(":userflag"), power.userFlag},
                   {QStringLiteral(":userid"), target}}))
        return databaseError(update.lastError());
    // This replaces all of the target's existing pairings; a source with no pairings leaves the
    // target with none.
    if (!WritePairings(db, target, power.pairings, &error))
        return databaseError(error);
    if (!transaction.commit())
        return databaseError(db.lastError());
    return {};
}

} // namespace

// Keeps the order of first appearance; two entries that canonicalize to the same number give one
// entry.
QStringList CanonicalTerminals(const QStringList& terminals) {
    QStringList canonical;
    for (const QString& terminal : terminals) {
        const QString number = app::CanonicalTerminalNumber(terminal);
        if (!canonical.contains(number))
            canonical << number;
    }
    return canonical;
}

// Returns the terminals that have no FingerClient row, in input order, so an empty list means
// every terminal is registered. It stops at the first database failure.
std::optional<QStringList> UnregisteredTerminals(const PersonnelStatements& db,
                                                 const QStringList& terminals, QSqlError* error) {
    QStringList unknown;
    for (const QString& terminal : terminals) {
        const auto count = CountOf(
            db, QStringLiteral("SELECT COUNT(*) FROM FingerClient WHERE ClientNumber = :number"),
            {{QStringLiteral(":number"), terminal}}, error);
        if (!count)
            return std::nullopt;
        if (*count == 0)
            unknown << terminal;
    }
    return unknown;
}

// Deletes every pairing of the person and then inserts `rows`, so the steps must run inside the
// caller's transaction; both callers here open one.
bool WritePairings(const PersonnelStatements& db, const QString& userid,
                   const std::vector<app::Pairing>& rows, QSqlError* error) {
    QSqlQuery* query = nullptr;
    if (!db.run(QStringLiteral("DELETE FROM UserPower WHERE Userid = :userid"),
                {{QStringLiteral(":userid"), userid}}, &query)) {
        *error = query->lastError();
        return false;
    }
    for (const app::Pairing& row : rows) {
        if (!db.run(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) "
                                   "VALUES (:userid, :number, :flag)"),
                    {{QStringLiteral(":userid"), userid},
                     {QStringLiteral(":number"), row.clientNumber},
                     {QStringLiteral(":flag"), row.powerFlag}},
                    &query)) {
            *error = query->lastError();
            return false;
        }
    }
    return true;
}

static PairingResult replacePairingRows(const app::DatabaseConnection& connection,
                                        const QString& userid, const QStringList& terminals) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    QSqlError error;
    const auto stored = PersonStored(db, userid, &error);
    if (!stored)
        return databaseError(error);
    if (!*stored)
        return {PairingOutcome::PersonMissing, {}, {}};
    // The terminal numbers are canonicalized before the check, so the stored rows and the refusal
    // detail use canonical numbers.
    const QStringList numbers = CanonicalTerminals(terminals);
    const auto unknown = UnregisteredTerminals(db, numbers, &error);
    if (!unknown)
        return databaseError(error);
    // One unknown terminal refuses the whole change before anything is written; the detail lists
    // every unknown one, joined by commas.
    if (!unknown->isEmpty())
        return {PairingOutcome::TerminalMissing, unknown->join(u','), {}};
    std::vector<app::Pairing> rows;
    for (const QString& number : numbers)
        rows.push_back({userid, number, kManualPowerFlag});
    if (!WritePairings(db, userid, rows, &error))
        return databaseError(error);
    if (!transaction.commit())
        return databaseError(db.lastError());
    return {};
}

// A change that reached the database leaves its row in the audit trail; a refusal changed
// nothing and leaves none.
PairingResult ReplacePairings(const app::DatabaseConnection& connection, const QString& userid,
                              const QStringList& terminals) {
    const PairingResult result = replacePairingRows(connection, userid, terminals);
    // A missing person or terminal is refused before any write and leaves no row. A database error
    // is recorded, with its text as the result.
    if (result.ok() || result.outcome == PairingOutcome::DatabaseError)
        audit::AppendAudit(connection,
                           QStringLiteral("person pair %1 with %2")
                               .arg(userid, terminals.isEmpty()
                                                ? QStringLiteral("none")
                                                : CanonicalTerminals(terminals).join(u',')),
                           {}, audit::ResultText(result.ok(), result.error.text()));
    return result;
}

// One row for the whole copy, when it changed a person or the database failed: the persons
// that were not given the power are named in the result.
static void auditCopy(const app::DatabaseConnection& connection, const QString& source,
                      const QStringList& targets, const std::vector<PairingResult>& results) {
    QStringList failed;
    bool reached = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const PairingOutcome outcome = results[i].outcome;
        // A skipped source counts neither as reached nor as failed, so copying a person only onto
        // themself writes no audit row.
        reached |= outcome == PairingOutcome::Done || outcome == PairingOutcome::DatabaseError;
        if (outcome == PairingOutcome::PersonMissing || outcome == PairingOutcome::DatabaseError)
            failed << targets[qsizetype(i)] + QStringLiteral(" ") + PairingMessage(results[i]);
    }
    if (reached)
        audit::AppendAudit(connection,
                           QStringLiteral("person copy-power %1 to %2")
                               .arg(source, targets.join(QStringLiteral(","))),
                           {},
                           audit::ResultText(failed.isEmpty(), failed.join(QStringLiteral("; "))));
}

// Only checks that the source exists; nothing is written and no audit row is made.
PairingResult CheckCopySource(const app::DatabaseConnection& connection, const QString& source) {
    QSqlError error;
    const auto stored = PersonStored(connection.database(), source, &error);
    if (!stored)
        return databaseError(error);
    if (!*stored)
        return {PairingOutcome::PersonMissing, {}, {}};
    return {};
}

CopyPowerResult CopyPower(const app::DatabaseConnection& connection, const QString& source,
                          const QStringList& targets, const CopyProgress& progress) {
    const QSqlDatabase db = connection.database();
    CopyPowerResult result;
    bool found = false;
    QSqlError error;
    const auto power = readSource(db, source, &found, &error);
    if (!power) {
        // `found` set without a result means the person was read but their pairings were not; that
        // counts as a database error.
        result.source = found || error.isValid() ? PairingOutcome::DatabaseError
                                                 : PairingOutcome::PersonMissing;
        result.sourceError = error;
        return result;
    }
    // Each target commits on its own, so targets finished before a failure keep their changes.
    for (const QString& target : targets) {
        // The target is compared with the source as an exact string; a match is skipped rather
        // than rewritten with its own values.
        result.targets.push_back(target == source
                                     ? PairingResult{PairingOutcome::SourceSkipped, {}, {}}
                                     : copyTo(db, *power, target));
        // `progress` receives the number of targets handled so far: 1, 2, 3 and so on.
        if (progress)
            progress(result.targets.size());
    }
    auditCopy(connection, source, targets, result.targets);
    return result;
}

// std::map orders persons by userid; each person's terminals keep the order of `pairings`.
std::map<QString, QStringList> TerminalsByPerson(const std::vector<app::Pairing>& pairings) {
    std::map<QString, QStringList> terminals;
    for (const app::Pairing& pairing : pairings)
        terminals[pairing.userid] << pairing.clientNumber;
    return terminals;
}

QString PairingMessage(const PairingResult& result) {
    // Done gives an empty text; the return after the switch covers values outside the enum.
    switch (result.outcome) {
    case PairingOutcome::Done:
        return {};
    case PairingOutcome::PersonMissing:
        return PersonProblemText({PersonProblem::NotFound, {}});
    case PairingOutcome::TerminalMissing:
        return PersonProblemText({PersonProblem::TerminalMissing, result.detail});
    case PairingOutcome::SourceSkipped:
        return app::LangText(QStringLiteral("Message"), QStringLiteral("PairingSourceSkipped"),
                             QStringLiteral("被复制人员本身不变"));
    case PairingOutcome::DatabaseError:
        // The database's own error text is appended after the looked-up message.
        return app::LangText(QStringLiteral("Message"), QStringLiteral("PairingNotStored"),
                             QStringLiteral("权限保存失败：")) +
               result.error.text();
    }
    return {};
}

QString PairingsNotReadText(const QSqlError& error) {
    // The database's error text follows the looked-up message.
    return app::LangText(QStringLiteral("Message"), QStringLiteral("PairingsNotRead"),
                         QStringLiteral("读取权限失败：")) +
           error.text();
}

} // namespace tavrel::personnel
