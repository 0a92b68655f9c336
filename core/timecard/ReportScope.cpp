/*
 * Turns a report request into the persons it covers, each with a department name and the shift
 * chosen for them, plus the holiday dates of the range. The department tree, shifts, assignments
 * and holidays are loaded first, and if any of them fails the result is DatabaseError. Then the
 * department is checked and the persons are queried, filtered by department and by the numbers
 * asked for. Numbers that are stored nowhere come back as UnknownPerson.
 */
#include "timecard/ReportScope.h"

#include "personnel/DepartmentTree.h"
#include "personnel/PersonOrder.h"
#include "timecard/HolidayStore.h"
#include "timecard/ShiftChoice.h"
#include "timecard/ShiftStore.h"
#include "timecard/TimecardSql.h"

namespace tavrel::timecard {

namespace {

// One "?" per value, joined by commas: 3 gives "?,?,?".
QString Placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

// The persons of the request in number order, each with their department's id.
std::optional<std::vector<std::pair<ReportPerson, int>>>
LoadPersons(const app::DatabaseConnection& db, const std::optional<QList<int>>& departments,
            const QStringList& userids) {
    QStringList conditions;
    QVariantList values;
    if (departments) {
        // Values are appended in the same order as the conditions, department ids first and then
        // numbers, so each positional placeholder gets its value.
        conditions
            << QStringLiteral("Userinfo.Deptid IN (%1)").arg(Placeholders(departments->size()));
        for (const int id : *departments)
            values << id;
    }
    if (!userids.isEmpty()) {
        conditions << QStringLiteral("Userid IN (%1)").arg(Placeholders(userids.size()));
        for (const QString& userid : userids)
            values << userid;
    }
    QString statement = QStringLiteral("SELECT Userid, Name, Userinfo.Deptid, DeptName FROM "
                                       "Userinfo LEFT JOIN Dept ON Dept.Deptid = Userinfo.Deptid");
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    statement += personnel::OrderClause(db.dialect(), {});
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!RunStatement(query, statement, values, nullptr))
        return std::nullopt;
    std::vector<std::pair<ReportPerson, int>> persons;
    while (query.next())
        persons.push_back({{query.value(0).toString(), query.value(1).toString(),
                            query.value(3).toString(), std::nullopt},
                           query.value(2).toInt()});
    return persons;
}

} // namespace

ScopeResult LoadReportScope(const app::DatabaseConnection& db, const ReportRequest& request) {
    ScopeResult result;
    const auto tree = personnel::LoadDepartmentTree(db);
    const auto shifts = LoadShifts(db);
    const auto assignments = LoadAssignments(db);
    const auto holidays = HolidayDates(db, request.from, request.to);
    if (!tree || !shifts || !assignments || !holidays)
        return {ScopeOutcome::DatabaseError, {}, {}};
    std::optional<QList<int>> departments;
    if (request.deptid) {
        if (!tree->find(*request.deptid))
            return {ScopeOutcome::UnknownDepartment, QString::number(*request.deptid), {}};
        departments = tree->personnelFilter(*request.deptid);
    }
    const auto persons = LoadPersons(db, departments, request.userids);
    if (!persons)
        return {ScopeOutcome::DatabaseError, {}, {}};
    QSet<QString> found;
    for (const auto& [person, deptid] : *persons) {
        found.insert(person.userid);
        ReportPerson listed = person;
        // If the chosen id matches no loaded shift, the person is listed without one. The loop
        // does not stop at a match, so with repeated ids the last match wins.
        if (const auto id = ChosenShift(*assignments, person.userid, deptid, *tree)) {
            for (const Shift& shift : *shifts) {
                if (shift.id == *id)
                    listed.shift = shift;
            }
        }
        result.scope.persons.push_back(listed);
    }
    // Each requested number that the query did not return. A number requested twice appears twice,
    // and removeAll drops every copy.
    QStringList missing;
    for (const QString& userid : request.userids) {
        if (!found.contains(userid))
            missing << userid;
    }
    if (!missing.isEmpty() && request.deptid) {
        // Named but outside the department: stored, only not listed.
        const auto outside = LoadPersons(db, std::nullopt, missing);
        if (!outside)
            return {ScopeOutcome::DatabaseError, {}, {}};
        for (const auto& [person, deptid] : *outside)
            missing.removeAll(person.userid);
    }
    if (!missing.isEmpty())
        return {ScopeOutcome::UnknownPerson, missing.join(u','), {}};
    // Holidays are set only on the successful path, after every check has passed.
    result.scope.holidays = *holidays;
    return result;
}

} // namespace tavrel::timecard
