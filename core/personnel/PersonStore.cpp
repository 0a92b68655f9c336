/*
 * Checks and stores one person in the `Userinfo` table. `SavePersonIn` first gathers facts from
 * the database: whether the number is stored, whether another person holds the card, whether the
 * department exists and which terminals are unknown. On a change of a stored number it also reads
 * the stored row. It then runs `CheckPerson` and, if the check passes, writes the row and possibly
 * the pairings. `SavePerson` runs all of that in one transaction and adds an audit row afterwards.
 * The insert and update texts are built once from `columnsOf`, and `writeRow` binds values to
 * placeholders by position, so both rely on that single column order.
 */
#include "PersonStore.h"

#include "CardHolders.h"
#include "DepartmentTree.h"
#include "PersonSearch.h"
#include "PersonnelSql.h"
#include "TerminalPairings.h"
#include "app/AppLogging.h"
#include "app/DatabaseTransaction.h"
#include "audit/AuditTrail.h"

#include <QList>
#include <QVariant>

namespace tavrel::personnel {
namespace {

// A column name exactly as the table spells it, with the value to bind for it.
struct Column {
    const char* name;
    QVariant value;
};

// A date that was never set is invalid and becomes a typed null, so the column is stored as NULL.
QVariant dateOrNull(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

// Every column the editor writes, `Userid` first.
QList<Column> columnsOf(const Person& person) {
    // Order matters: `rowStatements` derives placeholders by index from this list and drops the
    // first entry from the update's SET part. `Userid` must therefore stay first, or it would be
    // overwritten while another column served as the key.
    return {
        {"Userid", person.userid},
        {"Deptid", person.deptid ? QVariant(*person.deptid) : QVariant(QMetaType::fromType<int>())},
        {"Cardnum", TextOrNull(person.cardnum)},
        {"Pwd", TextOrNull(person.pwd)},
        {"IDCard", TextOrNull(person.idCard)},
        {"Name", TextOrNull(person.name)},
        {"Sex", TextOrNull(person.sex)},
        {"Nation", TextOrNull(person.nation)},
        {"Polity", TextOrNull(person.polity)},
        {"Groupid", person.groupid},
        {"MgFlag", person.mgFlag},
        {"UserFlag", person.userFlag},
        {"Brithday", dateOrNull(person.birthday)},
        {"EmployDate", dateOrNull(person.employDate)},
        {"Duty", TextOrNull(person.duty)},
        {"Educated", TextOrNull(person.educated)},
        {"Specialty", TextOrNull(person.specialty)},
        {"Telephone", TextOrNull(person.telephone)},
        {"Mobile", TextOrNull(person.mobile)},
        {"NativePlace", TextOrNull(person.nativePlace)},
        {"Address", TextOrNull(person.address)},
        {"Picture", person.picture.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                             : QVariant(person.picture)},
    };
}

// The statements that write a person, the same for everybody: made once, as an import runs
// them for every row.
struct RowStatements {
    // Each placeholder is ':' plus the lowercased column name, e.g. "EmployDate" becomes
    // ":employdate"; index i belongs to column i of `columnsOf`.
    QStringList placeholders; // in the order of columnsOf
    QString insert;
    QString update;
};

const RowStatements& rowStatements() {
    // A function-local static, built on the first call; only the column names of the default
    // Person are read, never its values.
    static const RowStatements statements = [] {
        RowStatements made;
        QStringList names;
        QStringList assignments;
        for (const Column& column : columnsOf(Person())) {
            names << QString::fromLatin1(column.name);
            made.placeholders << u':' + names.back().toLower();
            // `names.size() > 1` skips `Userid`. Its placeholder ":userid" still appears in the
            // WHERE clause, so both statements bind the same set of names.
            if (names.size() > 1) // the number names the row and stays as it is
                assignments << names.back() + QStringLiteral(" = ") + made.placeholders.back();
        }
        // For example "INSERT INTO Userinfo (Userid, Deptid, ...) VALUES (:userid, :deptid, ...)".
        made.insert = QStringLiteral("INSERT INTO Userinfo (%1) VALUES (%2)")
                          .arg(names.join(QStringLiteral(", ")),
                               made.placeholders.join(QStringLiteral(", ")));
        made.update = QStringLiteral("UPDATE Userinfo SET %1 WHERE Userid = :userid")
                          .arg(assignments.join(QStringLiteral(", ")));
        return made;
    }();
    return statements;
}

// Binds every column by position and runs the insert for Add, the update otherwise; on failure the
// statement's own error goes to *error.
bool writeRow(const PersonnelStatements& db, const Person& person, SaveMode mode,
              QSqlError* error) {
    const RowStatements& statements = rowStatements();
    const QList<Column> columns = columnsOf(person);
    QVariantMap values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        values[statements.placeholders[i]] = columns[i].value;
    const QString& sql = mode == SaveMode::Add ? statements.insert : statements.update;
    QSqlQuery* query = nullptr;
    if (db.run(sql, values, &query))
        return true;
    *error = query->lastError();
    return false;
}

// The reads run in a fixed order and stop at the first failure, leaving its error in *error. A
// person without a department skips the hold, and `departmentExists` keeps its default.
std::optional<PersonFacts> factsOf(const PersonnelStatements& db, const Person& person,
                                   const QStringList& terminals, QSqlError* error) {
    PersonFacts facts;
    const auto stored = PersonStored(db, person.userid, error);
    if (!stored)
        return std::nullopt;
    facts.numberStored = *stored;
    const auto cardTaken = CardHeldByOther(db, person.userid, person.cardnum, error);
    if (!cardTaken)
        return std::nullopt;
    facts.cardTaken = *cardTaken;
    if (person.deptid) {
        // Held until the save's transaction ends: a delete of the department on another PC
        // either waits and then moves this person, or comes first and the save is refused.
        const auto department = HoldDepartment(db, *person.deptid, error);
        if (!department)
            return std::nullopt;
        facts.departmentExists = *department;
    }
    const auto unknown = UnregisteredTerminals(db, terminals, error);
    if (!unknown)
        return std::nullopt;
    facts.unknownTerminals = *unknown;
    return facts;
}

// Carries the driver's error along with the problem: a valid error is how `SavePerson` tells a
// database failure from a refusal.
PersonSaveResult databaseError(const QSqlError& error) {
    qCWarning(app::lcApp) << "person not stored:" << error.text();
    return {{PersonProblem::DatabaseError, error.text()}, error};
}

} // namespace

PersonSaveResult SavePersonIn(const PersonnelStatements& db, const Person& person, SaveMode mode,
                              const std::optional<QStringList>& terminals, TextSource source) {
    // One canonical list serves both the unknown-terminal check and the pairings written below;
    // absent terminals count as an empty list.
    const QStringList numbers = CanonicalTerminals(terminals.value_or(QStringList()));
    QSqlError error;
    auto facts = factsOf(db, person, numbers, &error);
    if (!facts)
        return databaseError(error);
    facts->controlsKept = source == TextSource::Written;
    // An Add, or a Change of a number not yet stored, gets no stored person, so the check has
    // nothing to compare against.
    if (mode == SaveMode::Change && facts->numberStored) {
        // The photo is never checked, so it need not be read.
        const PersonRead stored = ReadPersonIn(db, person.userid, false);
        // `ReadPersonIn` reports no `QSqlError`, so a statement error with a fixed text stands in
        // for it.
        if (!stored.ok)
            return databaseError(QSqlError(QStringLiteral("the stored person cannot be read"), {},
                                           QSqlError::StatementError));
        facts->stored = stored.person;
    }
    // A refusal returns with an empty error, which `SavePerson` reads as nothing reached the
    // database.
    if (const PersonCheck check = CheckPerson(person, mode, *facts); !check.ok())
        return {check, {}};
    if (!writeRow(db, person, mode, &error))
        return databaseError(error);
    // An Add always writes pairings, an empty list when no terminals were given; a Change without
    // terminals leaves the stored pairings untouched.
    if (mode == SaveMode::Add || terminals) {
        std::vector<app::Pairing> rows;
        for (const QString& number : numbers)
            rows.push_back({person.userid, number, kManualPowerFlag});
        if (!WritePairings(db, person.userid, rows, &error))
            return databaseError(error);
    }
    return {};
}

static PersonSaveResult savePersonRows(const app::DatabaseConnection& connection,
                                       const Person& person, SaveMode mode,
                                       const std::optional<QStringList>& terminals) {
    const QSqlDatabase db = connection.database();
    // An early return skips the commit below, so nothing of this save is committed.
    app::DatabaseTransaction transaction(db);
    if (!transaction.active())
        return databaseError(db.lastError());
    // The `QSqlDatabase` converts implicitly into a non-reused `PersonnelStatements`, so each
    // statement is prepared anew for this single save.
    PersonSaveResult result = SavePersonIn(db, person, mode, terminals);
    // Commits only a passed save; a commit failure turns a stored result into a database error.
    if (result.ok() && !transaction.commit())
        return databaseError(db.lastError());
    return result;
}

// Every save that reached the database leaves its row in the audit trail; a refusal changed
// nothing and leaves none.
PersonSaveResult SavePerson(const app::DatabaseConnection& db, const Person& person, SaveMode mode,
                            const std::optional<QStringList>& terminals) {
    // A commit failure or a transaction that never started carries a valid error and is therefore
    // audited as failed.
    const PersonSaveResult result = savePersonRows(db, person, mode, terminals);
    if (result.ok() || result.error.isValid())
        audit::AppendAudit(db,
                           (mode == SaveMode::Add ? QStringLiteral("person add ")
                                                  : QStringLiteral("person change ")) +
                               person.userid,
                           {}, audit::ResultText(result.ok(), result.error.text()));
    return result;
}

// Runs the same reads as a save, but on the bare connection with no transaction of its own. The
// facts may change before a save, which gathers them again.
std::optional<PersonFacts> ReadPersonFacts(const app::DatabaseConnection& db, const Person& person,
                                           const QStringList& terminals) {
    QSqlError error;
    auto facts = factsOf(db.database(), person, CanonicalTerminals(terminals), &error);
    if (!facts)
        qCWarning(app::lcApp) << "person not checked:" << error.text();
    return facts;
}

QString PersonSaveMessage(const PersonSaveResult& result) {
    return PersonProblemText(result.check);
}

} // namespace tavrel::personnel
