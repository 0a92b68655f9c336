/*
 * Reads, shows and changes the department table. readRows and LoadDepartmentTree load every `Dept`
 * row, and DepartmentTree orders them depth-first so that each department's descendants directly
 * follow it. The public changes each run in a transaction that holds the rows they depend on with
 * row locks. They return a DepartmentResult, which DepartmentMessage turns into text, and
 * `audited` logs each change that reached the database. EnsureTopLevelDepartment adds a root to a
 * table without one before the tree is read.
 */
#include "DepartmentTree.h"

#include "PersonChecks.h"
#include "PersonnelSql.h"
#include "app/ActiveLanguage.h"
#include "app/AppLogging.h"
#include "app/DatabaseTransaction.h"
#include "app/QueryRows.h"
#include "audit/AuditTrail.h"

#include <QVariant>
#include <algorithm>
#include <map>
#include <set>

namespace tavrel::personnel {
namespace {

const QString kDeptId = QStringLiteral(":deptid");

// A name is usable when it is within kMaxDepartmentName characters and has no control character or
// line or paragraph separator.
bool isUsableName(const QString& name) {
    return name.size() <= kMaxDepartmentName &&
           std::none_of(name.cbegin(), name.cend(), [](QChar c) {
               return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                      c == QChar::ParagraphSeparator;
           });
}

DepartmentResult databaseError(const QSqlError& error) {
    qCWarning(app::lcApp) << "department not stored:" << error.text();
    return {DepartmentOutcome::DatabaseError, 0, {}, error};
}

DepartmentResult outcome(DepartmentOutcome what) {
    return {what, 0, {}, {}};
}

// Depth is filled with 0 here; DepartmentTree computes the real depths.
std::optional<std::vector<DepartmentNode>> readRows(const QSqlDatabase& db, QSqlError* error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept"))) {
        *error = query.lastError();
        return std::nullopt;
    }
    std::vector<DepartmentNode> rows;
    while (query.next())
        rows.push_back(
            {query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(), 0});
    if (!app::AllRowsRead(query)) {
        *error = query.lastError();
        return std::nullopt;
    }
    return rows;
}

// An absent row gives nothing with `error` left invalid, and a failed query gives nothing with
// `error` set, so callers tell the two apart by error.isValid().
std::optional<DepartmentNode> readDepartment(const PersonnelStatements& db, int id,
                                             QSqlError* error, RowLock lock = RowLock::None) {
    QSqlQuery* query = nullptr;
    if (!db.run(
            QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE Deptid = :deptid") +
                LockClause(db.database(), lock),
            {{kDeptId, id}}, &query)) {
        *error = query->lastError();
        return std::nullopt;
    }
    if (!query->next())
        return std::nullopt;
    DepartmentNode node{query->value(0).toInt(), query->value(1).toString(),
                        query->value(2).toInt(), 0};
    query->finish();
    return node;
}

// Whether another department than `except` has this name; nothing on failure.
std::optional<bool> nameTaken(const QSqlDatabase& db, const QString& name, int except,
                              QSqlError* error) {
    const auto count = CountOf(
        db,
        QStringLiteral("SELECT COUNT(*) FROM Dept WHERE DeptName = :name AND Deptid <> :deptid"),
        {{QStringLiteral(":name"), name}, {kDeptId, except}}, error);
    return count ? std::optional<bool>(*count > 0) : std::nullopt;
}

// The checks a name passes before it is stored; Done when it may be.
DepartmentOutcome nameProblem(const QString& name) {
    // A name of only blanks counts as empty, but a name that passes is stored as given, untrimmed.
    if (name.trimmed().isEmpty())
        return DepartmentOutcome::NameEmpty;
    if (!isUsableName(name))
        return DepartmentOutcome::NameInvalid;
    return DepartmentOutcome::Done;
}

// The one top-level department of an empty table, named in the active language. Outside any
// transaction: two programs doing this at once store one of them (the names are unique), and
// the other's failure is only logged.
void addTopLevel(const QSqlDatabase& db) {
    const QString name = app::LangText(QStringLiteral("Resource"), QStringLiteral("DeptName"),
                                       QStringLiteral("总公司"));
    QSqlQuery insert(db);
    if (!RunBound(insert,
                  QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (:name, 0)"),
                  {{QStringLiteral(":name"), name}}))
        qCWarning(app::lcApp) << "top-level department not added:" << insert.lastError().text();
}

} // namespace

// The tree is built depth-first from the departments whose parent is 0, with siblings in ascending
// id order; nodes are copied, so `rows` need not outlive the tree.
DepartmentTree::DepartmentTree(const std::vector<DepartmentNode>& rows) {
    std::map<int, std::vector<const DepartmentNode*>> children;
    for (const DepartmentNode& row : rows)
        children[row.parentId].push_back(&row);
    for (auto& [parent, list] : children) {
        std::sort(list.begin(), list.end(),
                  [](const DepartmentNode* a, const DepartmentNode* b) { return a->id < b->id; });
    }
    std::set<int> placed;
    const auto place = [&](const auto& self, const DepartmentNode& row, int depth) -> void {
        // Each id is placed once. A loop in the parent links ends the walk, and rows never reached
        // from parent 0 are left out of the tree.
        if (!placed.insert(row.id).second)
            return;
        m_nodes.push_back({row.id, row.name, row.parentId, depth});
        for (const DepartmentNode* child : children[row.id])
            self(self, *child, depth + 1);
    };
    for (const DepartmentNode* top : children[0])
        place(place, *top, 0);
}

const DepartmentNode* DepartmentTree::find(int id) const {
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                                 [id](const DepartmentNode& node) { return node.id == id; });
    return it == m_nodes.end() ? nullptr : &*it;
}

std::optional<int> DepartmentTree::defaultDepartment() const {
    // The last top-level node in the order is the top-level department with the largest id.
    const auto last = std::find_if(m_nodes.rbegin(), m_nodes.rend(),
                                   [](const DepartmentNode& node) { return node.depth == 0; });
    return last == m_nodes.rend() ? std::nullopt : std::optional<int>(last->id);
}

// An id not in the tree filters to itself alone; a top-level department gives nothing, and a lower
// one gives its id and its descendants.
std::optional<QList<int>> DepartmentTree::personnelFilter(int id) const {
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                                 [id](const DepartmentNode& node) { return node.id == id; });
    if (it == m_nodes.end())
        return QList<int>{id};
    if (it->depth == 0)
        return std::nullopt;
    QList<int> ids{id};
    // Depth-first order makes the descendants one run right after the node. With nodes 1 (depth
    // 0), 4 (1), 7 (2), 5 (1), asking for 4 gives {4, 7}.
    for (auto below = it + 1; below != m_nodes.end() && below->depth > it->depth; ++below)
        ids << below->id;
    return ids;
}

bool DepartmentTree::canDelete(int id) const {
    const auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                                 [id](const DepartmentNode& node) { return node.id == id; });
    if (it == m_nodes.end() || it->depth == 0)
        return false;
    const auto next = it + 1;
    // The department may be deleted only when the next node is not deeper, that is when it has no
    // sub-department in the tree.
    return next == m_nodes.end() || next->depth <= it->depth;
}

std::optional<DepartmentTree> LoadDepartmentTree(const app::DatabaseConnection& connection) {
    QSqlError error;
    // The root is added before reading, so a fresh table loads with one department.
    if (!EnsureTopLevelDepartment(connection, &error))
        return std::nullopt;
    const auto rows = readRows(connection.database(), &error);
    if (!rows) {
        qCWarning(app::lcApp) << "department list not read:" << error.text();
        return std::nullopt;
    }
    return DepartmentTree(*rows);
}

bool EnsureTopLevelDepartment(const app::DatabaseConnection& connection, QSqlError* error) {
    const QSqlDatabase db = connection.database();
    const auto topLevel =
        CountOf(db, QStringLiteral("SELECT COUNT(*) FROM Dept WHERE SupDeptid = 0"), {}, error);
    if (!topLevel) {
        qCWarning(app::lcApp) << "department list not read:" << error->text();
        return false;
    }
    // The root is added only when no department has parent 0; a failed insert is logged but still
    // returns true.
    if (*topLevel == 0)
        addTopLevel(db);
    return true;
}

std::optional<bool> HoldDepartment(const PersonnelStatements& db, int id, QSqlError* error) {
    QSqlError failed;
    // The share lock keeps the row from being deleted until the caller's transaction ends; the
    // result is false when it is absent.
    const auto department = readDepartment(db, id, &failed, RowLock::Share);
    if (failed.isValid()) {
        *error = failed;
        return std::nullopt;
    }
    return department.has_value();
}

static DepartmentResult addDepartment(const app::DatabaseConnection& connection,
                                      const QString& name, int parentId) {
    // Name checks come first and need no transaction.
    if (const auto problem = nameProblem(name); problem != DepartmentOutcome::Done)
        return outcome(problem);
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!transaction.active())
        return databaseError(db.lastError());
    QSqlError error;
    // A delete of the parent waits until the new department is stored, and then sees it.
    if (parentId != 0 && !readDepartment(db, parentId, &error, RowLock::Share))
        return error.isValid() ? databaseError(error) : outcome(DepartmentOutcome::NotFound);
    // Excluding id 0 compares the name against every department.
    const auto taken = nameTaken(db, name, 0, &error);
    if (!taken)
        return databaseError(error);
    if (*taken)
        return outcome(DepartmentOutcome::NameExists);
    QSqlQuery query(db);
    const QVariantMap values{{QStringLiteral(":name"), name},
                             {QStringLiteral(":parent"), parentId}};
    // The new id is read back by name, which the check above found free inside this transaction.
    if (!RunBound(query,
                  QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (:name, :parent)"),
                  values) ||
        !RunBound(query, QStringLiteral("SELECT Deptid FROM Dept WHERE DeptName = :name"),
                  {{QStringLiteral(":name"), name}}) ||
        !query.next())
        return databaseError(query.lastError());
    const int id = query.value(0).toInt();
    if (!transaction.commit())
        return databaseError(db.lastError());
    return {DepartmentOutcome::Done, id, {}, {}};
}

static DepartmentResult renameDepartment(const app::DatabaseConnection& connection, int id,
                                         const QString& name) {
    if (const auto problem = nameProblem(name); problem != DepartmentOutcome::Done)
        return outcome(problem);
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!transaction.active())
        return databaseError(db.lastError());
    QSqlError error;
    // A rename takes no row lock; it only checks that the department exists before updating it.
    if (!readDepartment(db, id, &error))
        return error.isValid() ? databaseError(error) : outcome(DepartmentOutcome::NotFound);
    const auto taken = nameTaken(db, name, id, &error);
    if (!taken)
        return databaseError(error);
    if (*taken)
        return outcome(DepartmentOutcome::NameExists);
    QSqlQuery query(db);
    if (!RunBound(query, QStringLiteral("UPDATE Dept SET DeptName = :name WHERE Deptid = :deptid"),
                  {{QStringLiteral(":name"), name}, {kDeptId, id}}) ||
        !transaction.commit())
        return databaseError(query.lastError().isValid() ? query.lastError() : db.lastError());
    return {DepartmentOutcome::Done, id, {}, {}};
}

// The department's row is held for the change from the first look on: whatever puts persons
// or sub-departments into it waits for the delete and then finds it gone, or the delete waits
// for them and then moves what they stored. The parent, which takes the persons, is held too.
static DepartmentResult deleteDepartment(const app::DatabaseConnection& connection, int id) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!transaction.active())
        return databaseError(db.lastError());
    QSqlError error;
    // The update lock holds the department's row from the first read, as described above.
    const auto department = readDepartment(db, id, &error, RowLock::Update);
    if (!department)
        return error.isValid() ? databaseError(error) : outcome(DepartmentOutcome::NotFound);
    if (department->parentId == 0)
        return outcome(DepartmentOutcome::TopLevel);
    const auto parent = HoldDepartment(db, department->parentId, &error);
    if (!parent)
        return databaseError(error);
    if (!*parent)
        return outcome(DepartmentOutcome::NotFound);
    // Sub-departments are counted in the database rather than taken from a loaded tree, so rows
    // added since loading are seen.
    const auto children =
        CountOf(db, QStringLiteral("SELECT COUNT(*) FROM Dept WHERE SupDeptid = :deptid"),
                {{kDeptId, id}}, &error);
    if (!children)
        return databaseError(error);
    if (*children > 0)
        return outcome(DepartmentOutcome::HasChildren);
    QSqlQuery query(db);
    // The department's persons are moved to its parent in the same transaction as the delete.
    if (!RunBound(query, QStringLiteral("DELETE FROM Dept WHERE Deptid = :deptid"),
                  {{kDeptId, id}}) ||
        !RunBound(query,
                  QStringLiteral("UPDATE Userinfo SET Deptid = :parent WHERE Deptid = :deptid"),
                  {{QStringLiteral(":parent"), department->parentId}, {kDeptId, id}}))
        return databaseError(query.lastError());
    if (!transaction.commit())
        return databaseError(db.lastError());
    // The parent's id is returned as the department to show after the delete.
    return {DepartmentOutcome::Done, department->parentId, {}, {}};
}

static DepartmentResult movePersons(const app::DatabaseConnection& connection,
                                    const QStringList& userids, int departmentId) {
    const QSqlDatabase db = connection.database();
    app::DatabaseTransaction transaction(db);
    if (!transaction.active())
        return databaseError(db.lastError());
    QSqlError error;
    if (!readDepartment(db, departmentId, &error, RowLock::Share))
        return error.isValid() ? databaseError(error) : outcome(DepartmentOutcome::NotFound);
    QStringList missing;
    QSqlQuery query(db);
    for (const QString& userid : userids) {
        if (!RunBound(query,
                      QStringLiteral("UPDATE Userinfo SET Deptid = :deptid WHERE Userid = :userid"),
                      {{kDeptId, departmentId}, {QStringLiteral(":userid"), userid}}))
            return databaseError(query.lastError());
        // A personnel number that matches no row is collected rather than ending the loop, so the
        // message can name all of them.
        if (query.numRowsAffected() == 0)
            missing << userid;
    }
    if (!missing.isEmpty())
        return {DepartmentOutcome::PersonMissing, 0, missing.join(u','), {}};
    if (!transaction.commit())
        return databaseError(db.lastError());
    return {DepartmentOutcome::Done, departmentId, {}, {}};
}

QString DepartmentMessage(const DepartmentResult& result) {
    const auto text = [](const char* key, const QString& defaultText) {
        return app::LangText(QStringLiteral("Message"), QString::fromLatin1(key), defaultText);
    };
    switch (result.outcome) {
    case DepartmentOutcome::Done:
    case DepartmentOutcome::NameEmpty:
        // An empty name gets no text, and an empty result means no message.
        return {};
    case DepartmentOutcome::NameInvalid:
        return text("DeptNameInvalid",
                    QStringLiteral("部门名称不能含有制表符或换行，且不能超过50个字符！"));
    case DepartmentOutcome::NameExists:
        return text("Msg79", QStringLiteral("输入的部门名称与已有部门重复！"));
    case DepartmentOutcome::NotFound:
        return text("DeptNotFound", QStringLiteral("该部门不存在！"));
    case DepartmentOutcome::TopLevel:
        return text("DeptTopLevel", QStringLiteral("顶级部门不能删除！"));
    case DepartmentOutcome::HasChildren:
        return text("DeptHasChildren", QStringLiteral("该部门还有下级部门，不能删除！"));
    case DepartmentOutcome::PersonMissing:
        // The missing personnel numbers come from `detail`, joined by commas.
        return PersonProblemText({PersonProblem::NotFound, {}}) + u' ' + result.detail;
    case DepartmentOutcome::DatabaseError:
        return text("DeptNotStored", QStringLiteral("部门信息保存失败：")) + result.error.text();
    }
    return {};
}

bool IsEntryRefusal(DepartmentOutcome outcome) {
    // Refusals of what was typed into the name field, as opposed to refusals caused by the
    // database's contents.
    return outcome == DepartmentOutcome::NameEmpty || outcome == DepartmentOutcome::NameInvalid;
}

namespace {
// A change that reached the database leaves its row in the audit trail; a refusal changed
// nothing and leaves none.
DepartmentResult audited(const app::DatabaseConnection& db, const QString& operation,
                         const DepartmentResult& result) {
    // Only successes and database errors are audited; refusals such as NameExists or NotFound
    // leave no line.
    if (result.ok() || result.outcome == DepartmentOutcome::DatabaseError)
        audit::AppendAudit(db, operation, {}, audit::ResultText(result.ok(), result.error.text()));
    return result;
}
} // namespace

DepartmentResult AddDepartment(const app::DatabaseConnection& db, const QString& name,
                               int parentId) {
    return audited(db, QStringLiteral("department add ") + name, addDepartment(db, name, parentId));
}

DepartmentResult RenameDepartment(const app::DatabaseConnection& db, int id, const QString& name) {
    // The id comes first and the new name follows, as in "department rename 3 Sales".
    return audited(db, QStringLiteral("department rename %1 ").arg(id) + name,
                   renameDepartment(db, id, name));
}

DepartmentResult DeleteDepartment(const app::DatabaseConnection& db, int id) {
    return audited(db, QStringLiteral("department delete %1").arg(id), deleteDepartment(db, id));
}

DepartmentResult MovePersons(const app::DatabaseConnection& db, const QStringList& userids,
                             int departmentId) {
    return audited(
        db, QStringLiteral("department move %1 to %2").arg(userids.join(u',')).arg(departmentId),
        movePersons(db, userids, departmentId));
}

} // namespace tavrel::personnel
