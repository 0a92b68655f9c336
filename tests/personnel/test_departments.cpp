// The department tree on SQLite and on a real PostgreSQL server: its shape, the personnel a
// department lists, adding, renaming and deleting departments, and moving persons.
#include "PersonWorld.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonSearch.h"

#include <QtTest>
#include <map>

using namespace tavrel;
using namespace tavrel::personnel;
using test::NewPerson;

// Qt test cases for the department functions, each run once per SQL dialect. Each slot opens its
// database through TAVREL_PERSON_WORLD, and most then call buildTree to lay down a fixed
// five-department tree. The helpers read results back as "a:b" strings: shape() gives the loaded
// tree as indented names, and deptRows() and personDepartments() give the raw Dept and Userinfo
// rows. Tests compare those strings with literal expectations. Q_DECLARE_METATYPE is what lets
// DepartmentOutcome be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(tavrel::personnel::DepartmentOutcome)

namespace {

// Head office "HQ" with A (below it A1 and A2) and B. Names to ids.
std::map<QString, int> buildTree(const app::DatabaseConnection& db) {
    // Filled only for departments whose AddDepartment succeeded, so later calls can look up their
    // parent's id by name.
    std::map<QString, int> ids;
    // An empty parent name stands for id 0, a top-level department; ids.at throws for an unknown
    // parent, so parents must be added before their children.
    const auto add = [&](const QString& name, const QString& parent) {
        const auto result = AddDepartment(db, name, parent.isEmpty() ? 0 : ids.at(parent));
        if (result.ok())
            ids[name] = result.id;
        return result.ok();
    };
    // The || chain stops at the first failed add, and the map is then cleared so callers'
    // QVERIFY(!ids.empty()) fails instead of running on a partial tree.
    if (!add("HQ", {}) || !add("A", "HQ") || !add("B", "HQ") || !add("A1", "A") || !add("A2", "A"))
        ids.clear();
    return ids;
}

// One line per node in the order tree.nodes() gives, indented two spaces per depth level; for
// example, A1 at depth 2 becomes "    A1".
QStringList shape(const DepartmentTree& tree) {
    QStringList lines;
    for (const DepartmentNode& node : tree.nodes())
        lines << QString(node.depth * 2, u' ') + node.name;
    return lines;
}

// "name:parent name" per department in `Deptid` order; "-" for no parent.
QStringList deptRows(const app::DatabaseConnection& db) {
    // Seeded so that SupDeptid 0 prints as "-"; a parent id with no Dept row gets an empty name
    // through operator[].
    std::map<QString, QString> names{{QStringLiteral("0"), QStringLiteral("-")}};
    // section(u':', 1) keeps everything after the first colon, so a name that contains a colon is
    // not cut short.
    for (const QString& row : test::Rows(db, "SELECT Deptid, DeptName FROM Dept"))
        names[row.section(u':', 0, 0)] = row.section(u':', 1);
    QStringList rows;
    for (const QString& row :
         test::Rows(db, "SELECT DeptName, SupDeptid FROM Dept ORDER BY Deptid"))
        rows << row.section(u':', 0, 0) + u':' + names[row.section(u':', 1)];
    return rows;
}

QStringList personDepartments(const app::DatabaseConnection& db) {
    // Each row reads "Userid:Deptid:Name:Groupid", for example "1:<id of A2>:Person 1:5".
    return test::Rows(db, "SELECT Userid, Deptid, Name, Groupid FROM Userinfo ORDER BY Userid");
}

} // namespace

class TestDepartments : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void emptyTableGetsItsHeadOffice_data() { TAVREL_BOTH_DIALECTS(); }
    void emptyTableGetsItsHeadOffice() {
        // A person is added before the tree is loaded, so the Dept table is still empty at the
        // first load.
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(test::AddPerson(*db, NewPerson("1")));
        // Loading twice shows that the second load finds the single department that is there
        // instead of adding another.
        for (int load = 0; load < 2; ++load) {
            const auto tree = LoadDepartmentTree(*db);
            QVERIFY(tree);
            QCOMPARE(shape(*tree), QStringList{"总公司"});
            const auto top = tree->defaultDepartment();
            QVERIFY(top);
            // A top-level department lists everybody, whatever their department.
            QVERIFY(!tree->personnelFilter(*top));
            // The only department is top-level, and a top-level department cannot be deleted.
            QVERIFY(!tree->canDelete(*top));
        }
    }

    void treeShapeAndPersonnelFilter_data() { TAVREL_BOTH_DIALECTS(); }
    void treeShapeAndPersonnelFilter() {
        TAVREL_PERSON_WORLD(m_databases, db);
        auto ids = buildTree(*db);
        QVERIFY(!ids.empty());
        // A department whose parent came later than itself, and one whose parent is gone.
        QVERIFY(test::Execute(*db, QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) "
                                                  "VALUES ('Late', 0), ('Orphan', 99999)")));
        const auto late = AddDepartment(*db, "Later parent", ids.at("B"));
        QVERIFY(late.ok());
        QVERIFY(test::Execute(*db, QStringLiteral("UPDATE Dept SET SupDeptid = %1 WHERE "
                                                  "DeptName = 'Late'")
                                       .arg(late.id)));
        // A second top-level department, added last of all.
        QVERIFY(AddDepartment(*db, "Second top", 0).ok());

        const auto tree = LoadDepartmentTree(*db);
        QVERIFY(tree);
        // 'Late' appears under its parent even though its id is lower, and 'Orphan' does not
        // appear at all.
        QCOMPARE(shape(*tree), (QStringList{"HQ", "  A", "    A1", "    A2", "  B",
                                            "    Later parent", "      Late", "Second top"}));
        // The default department is the last node in the list, here "Second top".
        QCOMPARE(tree->defaultDepartment(), (tree->nodes().back().id));
        // A department's filter holds its own id followed by the ids of all departments below it.
        QCOMPARE(tree->personnelFilter(ids.at("A")),
                 (QList<int>{ids.at("A"), ids.at("A1"), ids.at("A2")}));
        QCOMPARE(tree->personnelFilter(ids.at("A2")), QList<int>{ids.at("A2")});
        QVERIFY(!tree->personnelFilter(ids.at("HQ")));
        QVERIFY(!tree->canDelete(ids.at("HQ")));
        // A has A1 and A2 below it, so it cannot be deleted; the leaves A1 and A2 can.
        QVERIFY(!tree->canDelete(ids.at("A")));
        QVERIFY(tree->canDelete(ids.at("A1")));
        QVERIFY(tree->canDelete(ids.at("A2")));
    }

    void rules_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("department"); // the department acted on, or the parent
        QTest::addColumn<QString>("name");
        QTest::addColumn<DepartmentOutcome>("outcome");
        QTest::addColumn<QStringList>("after"); // "name:parent" in `Deptid` order
        // Adds each case once per dialect, with rows named "<what> <dialect name>".
        const auto rows = [](const char* what, const QString& action, const QString& department,
                             const QString& name, DepartmentOutcome outcome,
                             const QStringList& after) {
            for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                QTest::addRow("%s %s", what, qPrintable(test::DialectName(dialect)))
                    << dialect << action << department << name << outcome << after;
        };
        using O = DepartmentOutcome;
        // The Dept rows exactly as buildTree leaves them, which every failed action must leave
        // unchanged.
        const QStringList same{"HQ:-", "A:HQ", "B:HQ", "A1:A", "A2:A"};
        rows("add", "add", "A1", "Lab", O::Done, same + QStringList{"Lab:A1"});
        rows("add top-level", "add", "", "Branch", O::Done, same + QStringList{"Branch:-"});
        // The name is stored with its surrounding blanks kept.
        rows("add keeps blanks around the name", "add", "B", " Desk ", O::Done,
             same + QStringList{" Desk :B"});
        // A name made only of blanks is reported as empty, not as invalid.
        rows("add blanks only", "add", "B", "   ", O::NameEmpty, same);
        rows("add a taken name", "add", "B", "A1", O::NameExists, same);
        rows("add a name with a tab", "add", "B", "Desk\t2", O::NameInvalid, same);
        // Fifty-one characters is over the length limit, even with a CJK character.
        rows("add 51 characters", "add", "B", QString(51, u'部'), O::NameInvalid, same);
        rows("add below nothing", "add", "gone", "Lab", O::NotFound, same);
        rows("rename", "rename", "A2", "Quality", O::Done,
             {"HQ:-", "A:HQ", "B:HQ", "A1:A", "Quality:A"});
        // Keeping a department's own name does not count as a clash with an existing name.
        rows("rename to its own name", "rename", "A2", "A2", O::Done, same);
        rows("rename to a taken name", "rename", "A2", "B", O::NameExists, same);
        rows("rename to blanks", "rename", "A2", " ", O::NameEmpty, same);
        rows("rename nothing", "rename", "gone", "X", O::NotFound, same);
        rows("delete a leaf", "delete", "A2", {}, O::Done, {"HQ:-", "A:HQ", "B:HQ", "A1:A"});
        rows("delete with sub-departments", "delete", "A", {}, O::HasChildren, same);
        rows("delete top-level", "delete", "HQ", {}, O::TopLevel, same);
        rows("delete nothing", "delete", "gone", {}, O::NotFound, same);
    }
    void rules() {
        QFETCH(QString, action);
        QFETCH(QString, department);
        QFETCH(QString, name);
        QFETCH(DepartmentOutcome, outcome);
        QFETCH(QStringList, after);
        TAVREL_PERSON_WORLD(m_databases, db);
        auto ids = buildTree(*db);
        QVERIFY(!ids.empty());
        // An id outside the tree, used by the "gone" rows to get NotFound.
        ids["gone"] = 99999;
        // An empty department column means parent 0, which is how the top-level add case is run.
        const int id = department.isEmpty() ? 0 : ids.at(department);

        DepartmentResult result;
        if (action == "add")
            result = AddDepartment(*db, name, id);
        else if (action == "rename")
            result = RenameDepartment(*db, id, name);
        else
            result = DeleteDepartment(*db, id);
        QCOMPARE(result.outcome, outcome);
        // Every outcome except Done and NameEmpty comes with a message.
        QCOMPARE(DepartmentMessage(result).isEmpty(),
                 outcome == DepartmentOutcome::Done || outcome == DepartmentOutcome::NameEmpty);
        QCOMPARE(deptRows(*db), after);
    }

    void personnelFollowTheirDepartment_data() { TAVREL_BOTH_DIALECTS(); }
    void personnelFollowTheirDepartment() {
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto ids = buildTree(*db);
        QVERIFY(!ids.empty());
        // Three persons, all in A2 and all with group 5, so later checks can show that only Deptid
        // changes.
        for (const QString userid : {"1", "2", "3"}) {
            Person person = NewPerson(userid);
            person.deptid = ids.at("A2");
            person.groupid = 5;
            QVERIFY(test::AddPerson(*db, person));
        }
        // Reloads the tree on each call, so the count reflects moves and deletions made since the
        // last call.
        const auto inA = [&] {
            const auto tree = LoadDepartmentTree(*db);
            return tree ? SearchPersons(*db, {{}, {}, {}, tree->personnelFilter(ids.at("A"))})
                        : std::nullopt;
        };
        QCOMPARE(inA()->size(), std::size_t(3));

        // Moving changes the department and nothing else; all persons or none.
        const QString a2 = QString::number(ids.at("A2"));
        const QString b = QString::number(ids.at("B"));
        // Userid "404" does not exist, so nobody moves: persons 1 and 3 stay in A2 and the message
        // ends with the missing id.
        auto moved = MovePersons(*db, {"1", "404", "3"}, ids.at("B"));
        QCOMPARE(moved.outcome, DepartmentOutcome::PersonMissing);
        QVERIFY(DepartmentMessage(moved).endsWith(QStringLiteral("404")));
        QCOMPARE(personDepartments(*db),
                 (QStringList{"1:" + a2 + ":Person 1:5", "2:" + a2 + ":Person 2:5",
                              "3:" + a2 + ":Person 3:5"}));
        // Moving to a department id that does not exist is refused with NotFound.
        QCOMPARE(MovePersons(*db, {"1"}, 99999).outcome, DepartmentOutcome::NotFound);
        moved = MovePersons(*db, {"1", "3"}, ids.at("B"));
        QVERIFY(moved.ok());
        QCOMPARE(personDepartments(*db),
                 (QStringList{"1:" + b + ":Person 1:5", "2:" + a2 + ":Person 2:5",
                              "3:" + b + ":Person 3:5"}));
        // Only person 2 is still in A2, so A's subtree now holds one person.
        QCOMPARE(inA()->size(), std::size_t(1));

        // Deleting a department hands its personnel to the parent; nobody is deleted.
        QVERIFY(DeleteDepartment(*db, ids.at("A2")).ok());
        // Person 2 now belongs to A, the parent of the deleted A2, and keeps its name and group.
        QCOMPARE(personDepartments(*db),
                 (QStringList{"1:" + b + ":Person 1:5",
                              "2:" + QString::number(ids.at("A")) + ":Person 2:5",
                              "3:" + b + ":Person 3:5"}));
        // Person 2 is still counted under A because A's filter now covers A itself.
        QCOMPARE(inA()->size(), std::size_t(1));
    }
};

// Builds main() without a GUI application object.
QTEST_GUILESS_MAIN(TestDepartments)
#include "test_departments.moc"
