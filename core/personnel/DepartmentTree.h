#pragma once

#include "PersonnelSql.h"
#include "app/DatabaseConnection.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// The width of `DeptName` as the name dialog takes it.
inline constexpr qsizetype kMaxDepartmentName = 50;

struct DepartmentNode {
    int id = 0;       // `Deptid`
    QString name;     // `DeptName`
    int parentId = 0; // `SupDeptid`: 0 for a top-level department
    int depth = 0;    // 0 for a top-level department
};

// The departments as a tree: each top-level department followed by everything below it,
// depth first, brothers in `Deptid` order. A department whose parent is gone (or that is its
// own ancestor) has no place in it.
class DepartmentTree {
public:
    explicit DepartmentTree(const std::vector<DepartmentNode>& rows);

    const std::vector<DepartmentNode>& nodes() const { return m_nodes; }
    const DepartmentNode* find(int id) const;

    // The department chosen when the tree is loaded, and the one new persons go to when
    // none is named: the top-level department (the last one, where an older database has
    // several). Nothing only for a tree without departments.
    std::optional<int> defaultDepartment() const;

    // The departments whose personnel the tree lists for a chosen department: the department
    // and everything below it; nothing for a top-level department, which lists everybody.
    std::optional<QList<int>> personnelFilter(int id) const;

    // A top-level department and one with sub-departments cannot be deleted.
    bool canDelete(int id) const;

private:
    std::vector<DepartmentNode> m_nodes;
};

// Reads `Dept`; an empty table first gets its top-level department (language text
// "Resource"/"DeptName"). Nothing on a database failure.
std::optional<DepartmentTree> LoadDepartmentTree(const app::DatabaseConnection& db);

// Gives a table without a top-level department its one top-level department, as loading the
// tree does, so that on a fresh database the top-level department (id 1) is there to be named
// before a command names it. False on a database failure, with the error in *error.
bool EnsureTopLevelDepartment(const app::DatabaseConnection& db, QSqlError* error);

// Whether the department is stored, inside a transaction the caller holds: the row stays held
// until that transaction ends, so that persons put into the department and a delete of it take
// turns across PCs (the delete waits, then moves them; or they wait, then find it gone).
// Nothing on a database failure.
std::optional<bool> HoldDepartment(const PersonnelStatements& db, int id, QSqlError* error);

enum class DepartmentOutcome {
    Done,
    NameEmpty,     // blank: nothing to do
    NameInvalid,   // too long for its column, or with a tab or line break
    NameExists,    // "Msg79"
    NotFound,      // no department with that id (or no such parent)
    TopLevel,      // a top-level department cannot be deleted
    HasChildren,   // a department with sub-departments cannot be deleted
    PersonMissing, // "Msg115"
    DatabaseError, // nothing was changed
};

struct DepartmentResult {
    DepartmentOutcome outcome = DepartmentOutcome::Done;
    int id = 0;     // the department added
    QString detail; // the persons not found
    QSqlError error;
    bool ok() const { return outcome == DepartmentOutcome::Done; }
};

// A department below `parentId` (0: a top-level one). The name is stored as entered, blanks
// around it included; a name of blanks only adds nothing.
DepartmentResult AddDepartment(const app::DatabaseConnection& db, const QString& name,
                               int parentId);
DepartmentResult RenameDepartment(const app::DatabaseConnection& db, int id, const QString& name);
// Removes the department; its personnel move to the parent department.
DepartmentResult DeleteDepartment(const app::DatabaseConnection& db, int id);
// Moves the persons to the department, all or none.
DepartmentResult MovePersons(const app::DatabaseConnection& db, const QStringList& userids,
                             int departmentId);

// The message of an outcome in the active language; empty for Done and NameEmpty.
QString DepartmentMessage(const DepartmentResult& result);
bool IsEntryRefusal(DepartmentOutcome outcome);

} // namespace tavrel::personnel
