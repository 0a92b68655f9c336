#pragma once

#include "app/DatabaseConnection.h"
#include "timecard/Shift.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::timecard {

// Whom and which days a report covers.
struct ReportRequest {
    QDate from;
    QDate to;
    std::optional<int> deptid; // the department and its sub-departments
    QStringList userids;       // empty: everybody (of the department)
};

struct ReportPerson {
    QString userid;
    QString name;
    QString department;
    std::optional<Shift> shift;
};

// What the report needs besides the records: the persons in the order of their numbers, each
// with the shift that holds for them, and the holidays of the range.
struct ReportScope {
    std::vector<ReportPerson> persons;
    QSet<QDate> holidays;
};

enum class ScopeOutcome { Done, UnknownDepartment, UnknownPerson, DatabaseError };

struct ScopeResult {
    ScopeOutcome outcome = ScopeOutcome::Done;
    QString detail; // the department, or the persons not found
    ReportScope scope;
};

ScopeResult LoadReportScope(const app::DatabaseConnection& db, const ReportRequest& request);

} // namespace tavrel::timecard
