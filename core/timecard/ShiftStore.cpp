/*
 * Stores shifts and their assignments to departments or persons, and loads both back. Each change
 * helper opens a transaction and runs its statements through RunStatement or the reused personnel
 * statements. It commits only when every step succeeded, and its StoreResult names either the
 * refusal or the database error. The public functions pass each result to Audited with a text that
 * names the action. Department and person assignments share one table: a department's row has an
 * empty Userid and a person's row has Deptid 0, which is how LoadAssignments tells them apart.
 */
#include "timecard/ShiftStore.h"

#include "app/DatabaseTransaction.h"
#include "personnel/PersonnelSql.h"
#include "timecard/TimecardLogging.h"
#include "timecard/TimecardSql.h"

namespace tavrel::timecard {

namespace {

const QString kDeptidMark = QStringLiteral(":deptid");
const QString kUseridMark = QStringLiteral(":userid");
const QString kShiftIdMark = QStringLiteral(":shiftid");

// This order must match ColumnValues, the INSERT placeholders and the UPDATE's SET list, so
// changing one means changing all of them.
const QString kColumns =
    QStringLiteral("ShiftName, StartTime, EndTime, LateGrace, EarlyGrace, WorkDays");

QVariantList ColumnValues(const Shift& shift) {
    return {shift.name,      ClockText(shift.start), ClockText(shift.end),
            shift.lateGrace, shift.earlyGrace,       WorkDaysText(shift.workDays)};
}

// The shift's id; 0 when there is none of that name, nothing on a failure.
std::optional<int> ShiftId(QSqlQuery& query, const QString& name, StoreResult* result) {
    if (!RunStatement(query,
                      QStringLiteral("SELECT ShiftId FROM TimecardShift WHERE ShiftName = ?"),
                      {name}, result))
        return std::nullopt;
    return query.next() ? query.value(0).toInt() : 0;
}

StoreResult Commit(app::DatabaseTransaction& transaction, const app::DatabaseConnection& db) {
    if (transaction.commit())
        return {};
    return {StoreOutcome::DatabaseError, {}, db.database().lastError()};
}

StoreResult StoreShift(const app::DatabaseConnection& db, const Shift& shift, bool adding) {
    StoreResult result;
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery query(db.database());
    const auto sameName = ShiftId(query, shift.name, &result);
    if (!sameName)
        return result;
    // A name held by another shift is refused, while a change that keeps its own name passes. If
    // "Night" is id 4, adding "Night" gives Exists but changing id 4 under that name does not.
    if (*sameName != 0 && (adding || *sameName != shift.id))
        return {StoreOutcome::Exists, shift.name, {}};
    QVariantList values = ColumnValues(shift);
    QString statement;
    if (adding) {
        statement = QStringLiteral("INSERT INTO TimecardShift (%1) VALUES (?, ?, ?, ?, ?, ?)")
                        .arg(kColumns);
    } else {
        statement = QStringLiteral("UPDATE TimecardShift SET ShiftName = ?, StartTime = ?, "
                                   "EndTime = ?, LateGrace = ?, EarlyGrace = ?, WorkDays = ? "
                                   "WHERE ShiftId = ?");
        // The id goes last, after the six column values, to fill the WHERE placeholder.
        values << shift.id;
    }
    if (!RunStatement(query, statement, values, &result))
        return result;
    return Commit(transaction, db);
}

StoreResult RemoveShift(const app::DatabaseConnection& db, const QString& name) {
    StoreResult result;
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery query(db.database());
    const auto id = ShiftId(query, name, &result);
    if (!id)
        return result;
    if (*id == 0)
        return {StoreOutcome::NotFound, name, {}};
    // The assignments are deleted before the shift, so no assignment row is left naming the
    // removed id.
    if (!RunStatement(query, QStringLiteral("DELETE FROM TimecardAssignment WHERE ShiftId = ?"),
                      {*id}, &result) ||
        !RunStatement(query, QStringLiteral("DELETE FROM TimecardShift WHERE ShiftId = ?"), {*id},
                      &result))
        return result;
    return Commit(transaction, db);
}

// The refusal of a database failure met by one of the reused statements.
StoreResult Failed(QSqlQuery* query) {
    // When no query is handed back, an empty QSqlError is reported.
    const QSqlError error = query ? query->lastError() : QSqlError();
    qCWarning(lcTimecard) << "a time card statement failed:" << error.text();
    return {StoreOutcome::DatabaseError, {}, error};
}

// Checks that the department or every person is stored; the refusal otherwise.
std::optional<StoreResult> Missing(QSqlQuery& query, const personnel::PersonnelStatements& reused,
                                   std::optional<int> deptid, const QStringList& userids) {
    StoreResult result;
    if (deptid) {
        if (!RunStatement(query, QStringLiteral("SELECT 1 FROM Dept WHERE Deptid = ?"), {*deptid},
                          &result))
            return result;
        // No row back means the department id is not stored.
        if (!query.next())
            return StoreResult{StoreOutcome::UnknownDepartment, QString::number(*deptid), {}};
        return std::nullopt;
    }
    QStringList missing;
    for (const QString& userid : userids) {
        QSqlError error;
        const auto stored = personnel::PersonStored(reused, userid, &error);
        if (!stored)
            return StoreResult{StoreOutcome::DatabaseError, {}, error};
        if (!*stored)
            missing << userid;
    }
    if (!missing.isEmpty())
        return StoreResult{StoreOutcome::UnknownPerson, missing.join(u','), {}};
    return std::nullopt;
}

// Clears the department's or the persons' own rows, then gives them the shift (0: none).
StoreResult SetAssignment(const app::DatabaseConnection& db, const QString& name,
                          std::optional<int> deptid, const QStringList& userids) {
    StoreResult result;
    app::DatabaseTransaction transaction(db.database());
    QSqlQuery query(db.database());
    int shiftId = 0;
    // A null name means unassign: shiftId stays 0 and the rows are only cleared.
    if (!name.isNull()) {
        const auto id = ShiftId(query, name, &result);
        if (!id)
            return result;
        if (*id == 0)
            return {StoreOutcome::NotFound, name, {}};
        shiftId = *id;
    }
    // A selection of tens of thousands of persons runs the same three statements for each:
    // prepared once for the transaction, not once a person.
    const personnel::PersonnelStatements reused(db.database(), true);
    if (const auto refusal = Missing(query, reused, deptid, userids))
        return *refusal;
    QList<QVariantMap> targets;
    if (deptid)
        targets.append({{kDeptidMark, *deptid}, {kUseridMark, QStringLiteral("")}});
    for (const QString& userid : userids)
        targets.append({{kDeptidMark, 0}, {kUseridMark, userid}});
    for (QVariantMap& target : targets) {
        QSqlQuery* ran = nullptr;
        if (!reused.run(QStringLiteral("DELETE FROM TimecardAssignment WHERE Deptid = :deptid "
                                       "AND Userid = :userid"),
                        target, &ran))
            return Failed(ran);
        // Added after the DELETE, which has no :shiftid placeholder.
        target.insert(kShiftIdMark, shiftId);
        // With shiftId 0 nothing is inserted; unassignment relies on this.
        if (shiftId != 0 && !reused.run(QStringLiteral("INSERT INTO TimecardAssignment (Deptid, "
                                                       "Userid, ShiftId) VALUES (:deptid, "
                                                       ":userid, :shiftid)"),
                                        target, &ran))
            return Failed(ran);
    }
    return Commit(transaction, db);
}

QString TargetText(std::optional<int> deptid, const QStringList& userids) {
    // Gives the audit text its target, such as "dept 12" or "id 1001,1002".
    return deptid ? QStringLiteral("dept ") + QString::number(*deptid)
                  : QStringLiteral("id ") + userids.join(u',');
}

} // namespace

std::optional<std::vector<Shift>> LoadShifts(const app::DatabaseConnection& db) {
    QSqlQuery query(db.database());
    if (!RunStatement(query,
                      QStringLiteral("SELECT ShiftId, %1 FROM TimecardShift ORDER BY ShiftName")
                          .arg(kColumns),
                      {}, nullptr))
        return std::nullopt;
    std::vector<Shift> shifts;
    while (query.next()) {
        Shift shift;
        shift.id = query.value(0).toInt();
        shift.name = query.value(1).toString();
        // A stored time that does not parse becomes midnight instead of failing the load.
        shift.start = ParseClock(query.value(2).toString()).value_or(0);
        shift.end = ParseClock(query.value(3).toString()).value_or(0);
        shift.lateGrace = query.value(4).toInt();
        shift.earlyGrace = query.value(5).toInt();
        shift.workDays = 0;
        // Characters outside 1 to 7 are skipped, so "135" sets bits 1, 3 and 5 (Monday, Wednesday
        // and Friday).
        for (const QChar day : query.value(6).toString()) {
            if (day >= u'1' && day <= u'7')
                shift.workDays |= 1U << (day.unicode() - u'0');
        }
        shifts.push_back(shift);
    }
    return shifts;
}

std::optional<Shift> FindShift(const std::vector<Shift>& shifts, const QString& name) {
    // A linear search. Since StoreShift refuses a name held by another shift, the first match is
    // the one.
    for (const Shift& shift : shifts) {
        if (shift.name == name)
            return shift;
    }
    return std::nullopt;
}

StoreResult AddShift(const app::DatabaseConnection& db, const Shift& shift) {
    return Audited(db, QStringLiteral("shift add ") + shift.name, StoreShift(db, shift, true));
}

StoreResult ChangeShift(const app::DatabaseConnection& db, const Shift& shift) {
    return Audited(db, QStringLiteral("shift change ") + shift.name, StoreShift(db, shift, false));
}

StoreResult DeleteShift(const app::DatabaseConnection& db, const QString& name) {
    return Audited(db, QStringLiteral("shift delete ") + name, RemoveShift(db, name));
}

StoreResult AssignShift(const app::DatabaseConnection& db, const QString& name,
                        std::optional<int> deptid, const QStringList& userids) {
    return Audited(db, QStringLiteral("shift assign %1 %2").arg(name, TargetText(deptid, userids)),
                   SetAssignment(db, name.isNull() ? QStringLiteral("") : name, deptid, userids));
}

StoreResult UnassignShift(const app::DatabaseConnection& db, std::optional<int> deptid,
                          const QStringList& userids) {
    return Audited(db, QStringLiteral("shift unassign ") + TargetText(deptid, userids),
                   SetAssignment(db, QString(), deptid, userids));
}

std::optional<Assignments> LoadAssignments(const app::DatabaseConnection& db) {
    QSqlQuery query(db.database());
    if (!RunStatement(query,
                      QStringLiteral("SELECT Deptid, Userid, ShiftId FROM TimecardAssignment"), {},
                      nullptr))
        return std::nullopt;
    Assignments assignments;
    while (query.next()) {
        const QString userid = query.value(1).toString();
        // Rows with an empty Userid are department rows, keyed by their Deptid.
        if (userid.isEmpty())
            assignments.departments.insert(query.value(0).toInt(), query.value(2).toInt());
        else
            assignments.persons.insert(userid, query.value(2).toInt());
    }
    return assignments;
}

} // namespace tavrel::timecard
