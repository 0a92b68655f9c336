// Giving shifts from the personnel panel of the real main window over a real program folder on
// SQLite and on PostgreSQL: the department tree's and the personnel grid's pop-up entries, the
// shift chooser, the notice of what was given, and what the store then holds; a selection of
// every person of a department far larger than the pages the grid reads.
#include "../app/PostgresCluster.h"
#include "DialectFolder.h"
#include "DialogFixture.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "personnel/DepartmentTree.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonnelArea.h"
#include "timecard/ShiftStore.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tavrel;

namespace {

// Drives the real main window over a program folder on SQLite or PostgreSQL. ShiftFolder::start
// builds the database with departments and the shifts Day and Night. A test::Session opens the
// window, the personnel tab is chosen, and Listed waits until listing ends. Pop-up entries are
// found by object name, and aboutToShow is emitted so that the menu settles its entries before one
// is triggered. The shift chooser is modal, so WhenModal queues its answer before the entry is
// triggered. The results are read back through LoadAssignments and session.prompter.asked.
constexpr int kListingMs = 60000;
// Far more than the grid reads at once.
constexpr int kManyPersons = 3000;
// The 3000 persons get the numbers 5000 to 7999.
constexpr int kFirstManyUserid = 5000;

// Answers the next modal dialog once it shows; a dialog the answer left open (a failed check)
// is closed so that the test goes on to report it.
void WhenModal(std::function<void(QWidget*)> answer) {
    // The zero timer runs once an event loop spins, which the modal dialog's own loop does while
    // trigger() is blocked. QTRY_VERIFY polls until a modal widget is active.
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
        answer(dialog);
        // Closed only if the answer neither accepted nor rejected it; otherwise trigger() would
        // not return.
        if (QApplication::activeModalWidget() == dialog)
            dialog->close();
    });
}

// Picks the chooser's line of the shift and presses OK, keeping a picture of the chooser.
void ChooseShift(QWidget* chooser, const QString& shift, const QString& picture = {}) {
    // OK must be off until a line is picked. The prefix "name  (" matches only the line that
    // starts with that exact name, so "Day" cannot pick a longer name beginning with it.
    QCOMPARE(chooser->objectName(), QStringLiteral("FrmChooseShift"));
    auto* list = test::Control<QListWidget>(chooser, "L_Shifts");
    QVERIFY(list);
    QVERIFY(!test::Control<QPushButton>(chooser, "S_OK")->isEnabled());
    const auto found = list->findItems(shift + QStringLiteral("  ("), Qt::MatchStartsWith);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.front());
    QVERIFY(test::Control<QPushButton>(chooser, "S_OK")->isEnabled());
    if (!picture.isEmpty())
        QVERIFY(test::SaveScreenshot(chooser, picture));
    test::Click(chooser, "S_OK");
}

// A program folder on the row's database with departments Sales (under the top-level one) and
// North (under Sales), and the shifts Day and Night.
struct ShiftFolder {
    // Declared before db, so the connection is destroyed before the temporary folder is removed.
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<app::DatabaseConnection> db;
    int head = 0;
    int sales = 0;
    int many = 0;
    int day = 0;
    int night = 0;

    // Returns an empty string on success, else the first step that failed; callers pass it to
    // QVERIFY2. English.ini is copied in so that the window can switch to English. The shifts are
    // given in minutes: Day runs 480 to 1020, and Night runs 1320 to 360, across midnight. Their
    // ids are read back by position, at(0) as Day and at(1) as Night.
    QString start(test::TestDatabases& databases, app::SqlDialect dialect) {
        folder = app::ResolveProgramFolder(home.path());
        QString error;
        const QString connection = test::ConnectFolder(databases, dialect, folder, &error);
        if (connection.isEmpty())
            return error;
        auto opened = app::OpenDatabase(connection, folder);
        if (!opened.ok())
            return opened.error;
        db = std::move(opened.connection);
        app::PrepareSchema(*db);
        if (!QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                         folder + QStringLiteral("English.ini")))
            return QStringLiteral("no English.ini in the folder");
        const auto tree = personnel::LoadDepartmentTree(*db);
        if (!tree || !tree->defaultDepartment())
            return QStringLiteral("no top-level department");
        head = *tree->defaultDepartment();
        sales = personnel::AddDepartment(*db, QStringLiteral("Sales"), head).id;
        many = personnel::AddDepartment(*db, QStringLiteral("Many"), head).id;
        for (const timecard::Shift& shift :
             {timecard::Shift{0, QStringLiteral("Day"), 8 * 60, 17 * 60, 0, 0,
                              timecard::kMondayToFriday},
              timecard::Shift{0, QStringLiteral("Night"), 22 * 60, 6 * 60, 0, 0,
                              timecard::kMondayToFriday}}) {
            if (!timecard::AddShift(*db, shift).ok())
                return QStringLiteral("shift not added");
        }
        const auto shifts = timecard::LoadShifts(*db);
        if (!shifts || shifts->size() != 2)
            return QStringLiteral("shifts not read");
        day = shifts->at(0).id;
        night = shifts->at(1).id;
        // An id of 0 or less from AddDepartment counts as not added.
        return sales > 0 && many > 0 ? QString() : QStringLiteral("departments not added");
    }

    // Stores persons in the department Many, numbered from kFirstManyUserid; their numbers.
    QStringList storeMany() const {
        // All 3000 inserts run in one transaction. A failed insert or commit rolls back, or gives
        // nothing, and returns an empty list, which the caller's size check then reports.
        QSqlDatabase sql = db->database();
        QStringList stored;
        if (!sql.transaction())
            return {};
        QSqlQuery insert(sql);
        insert.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, Groupid, "
                                      "MgFlag, UserFlag) VALUES (?, ?, ?, 1, 1, 0)"));
        for (int n = 0; n < kManyPersons; ++n) {
            stored << QString::number(kFirstManyUserid + n);
            insert.addBindValue(stored.back());
            insert.addBindValue(QStringLiteral("Many %1").arg(n));
            insert.addBindValue(many);
            if (!insert.exec()) {
                qWarning() << insert.lastError().text();
                sql.rollback();
                return {};
            }
        }
        return sql.commit() ? stored : QStringList{};
    }
};

ui::PersonnelArea& Area(const test::Session& session) {
    return session.window->personnelArea();
}

// False if listing has not ended within kListingMs.
bool Listed(const test::Session& session) {
    return QTest::qWaitFor([&] { return !Area(session).listing(); }, kListingMs);
}

// Null when the menu has no action of that object name.
QAction* Entry(QMenu* menu, const char* name) {
    return menu->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class TestShiftAssignment : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    // English on PostgreSQL has no row. Notices are compared as the prompter records them, with
    // the "notice:" prefix.
    void fromTheDepartmentTree_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("notices");
        const QStringList chinese{"notice:已为部门“Sales”分配班次“Night”。",
                                  "notice:已取消部门“Sales”自己的班次。"};
        const QStringList english{"notice:Department \"Sales\" now works the shift \"Night\".",
                                  "notice:Department \"Sales\" no longer has a shift of its own."};
        QTest::newRow("sqlite, Chinese")
            << app::SqlDialect::Sqlite << QStringLiteral("Chinese")
            << QStringList{"分配班次...", "取消班次"} << QStringLiteral("部门：Sales")
            << QStringLiteral("分配班次") << chinese;
        QTest::newRow("sqlite, English")
            << app::SqlDialect::Sqlite << QStringLiteral("English")
            << QStringList{"Assign shift...", "Remove shift"} << QStringLiteral("Department: Sales")
            << QStringLiteral("Assign Shift") << english;
        QTest::newRow("postgresql, Chinese")
            << app::SqlDialect::PostgreSql << QStringLiteral("Chinese")
            << QStringList{"分配班次...", "取消班次"} << QStringLiteral("部门：Sales")
            << QStringLiteral("分配班次") << chinese;
    }
    // The tree's pop-up gives the department picked the shift chosen, and takes it away again;
    // a chooser cancelled gives nothing.
    void fromTheDepartmentTree() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(QString, language);
        QFETCH(QStringList, entries);
        QFETCH(QString, target);
        QFETCH(QString, caption);
        QFETCH(QStringList, notices);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        // changeLanguage switches the language for the whole program; the guard puts the built-in
        // one back when the test ends.
        const test::BuiltInLanguageGuard restore;
        ShiftFolder rig;
        const QString problem = rig.start(m_databases, dialect);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        test::Session session(rig.folder);
        session.window->changeLanguage(language);
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
        QVERIFY(Listed(session));
        ui::DepartmentTreeWidget& tree = Area(session).tree();
        tree.setCurrentItem(tree.itemOf(rig.sales));
        QMenu* menu = Area(session).treeMenu();
        // Emitted without showing the menu, so that it updates its entries for the department now
        // picked.
        emit menu->aboutToShow();
        QAction* assign = Entry(menu, "S_AssignShiftD");
        QAction* unassign = Entry(menu, "S_UnassignShiftD");
        QVERIFY(assign && unassign);
        QCOMPARE((QStringList{assign->text(), unassign->text()}), entries);

        // First the chooser is cancelled: nothing is given and no notice is shown.
        WhenModal([](QWidget* chooser) { test::Click(chooser, "S_Exit"); });
        assign->trigger();
        QVERIFY(timecard::LoadAssignments(*rig.db)->departments.isEmpty());
        QCOMPARE(session.prompter.asked, QStringList{});

        QString shownTarget;
        QString shownCaption;
        // The label and caption are read before ChooseShift closes the chooser.
        WhenModal([&](QWidget* chooser) {
            shownTarget = test::Control<QLabel>(chooser, "L_Target")->text();
            shownCaption = chooser->windowTitle();
            ChooseShift(chooser, QStringLiteral("Night"),
                        QStringLiteral("dialog-choose-shift-") + language);
        });
        assign->trigger();
        QCOMPARE(shownTarget, target);
        QCOMPARE(shownCaption, caption);
        const auto given = timecard::LoadAssignments(*rig.db);
        QVERIFY(given);
        QCOMPARE(given->departments, (QHash<int, int>{{rig.sales, rig.night}}));
        QVERIFY(given->persons.isEmpty());
        // Only the first notice so far.
        QCOMPARE(session.prompter.asked, notices.mid(0, 1));

        // Removing has no chooser; the trigger acts at once.
        unassign->trigger();
        QVERIFY(timecard::LoadAssignments(*rig.db)->departments.isEmpty());
        QCOMPARE(session.prompter.asked, notices);
    }

    void fromTheGridSelection_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::newRow("sqlite") << app::SqlDialect::Sqlite;
        QTest::newRow("postgresql") << app::SqlDialect::PostgreSql;
    }
    // Every person of a department of thousands selected through the grid's pop-up is given
    // the shift, not only the rows the grid has read; one person far down is then taken off
    // it; a selection naming a person no longer stored changes nobody; with nobody selected
    // the entries are off.
    void fromTheGridSelection() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        ShiftFolder rig;
        const QString problem = rig.start(m_databases, dialect);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Stored before the session opens, so the first listing of Many already holds them.
        const QStringList many = rig.storeMany();
        QCOMPARE(many.size(), kManyPersons);

        test::Session session(rig.folder);
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
        QVERIFY(Listed(session));
        ui::DepartmentTreeWidget& tree = Area(session).tree();
        QTreeWidgetItem* node = tree.itemOf(rig.many);
        QVERIFY(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        QVERIFY(Listed(session));
        QCOMPARE(Area(session).model().rowCount(), kManyPersons);
        // Guards that the department is larger than the rows the grid keeps, so the check below
        // really covers rows the grid has not read.
        QVERIFY(kManyPersons > ui::PersonGridModel::kPageRows * ui::PersonGridModel::kPagesKept);

        QMenu* menu = Area(session).gridMenu();
        // Selects all rows; aboutToShow then turns the entries on for that selection.
        Entry(menu, "S_AllU")->trigger();
        emit menu->aboutToShow();
        QAction* assign = Entry(menu, "S_AssignShiftU");
        QAction* unassign = Entry(menu, "S_UnassignShiftU");
        QVERIFY(assign && unassign);
        QVERIFY(assign->isEnabled() && unassign->isEnabled());
        QString shownTarget;
        WhenModal([&](QWidget* chooser) {
            shownTarget = test::Control<QLabel>(chooser, "L_Target")->text();
            ChooseShift(chooser, QStringLiteral("Day"));
        });
        assign->trigger();
        // The chooser names all 3000, not only the rows the grid holds.
        QCOMPARE(shownTarget, QStringLiteral("选中的人员：3000 名"));
        auto given = timecard::LoadAssignments(*rig.db);
        QVERIFY(given);
        QCOMPARE(given->persons.size(), kManyPersons);
        for (const QString& userid : many)
            QCOMPARE(given->persons.value(userid), rig.day);
        QVERIFY(given->departments.isEmpty());
        QCOMPARE(session.prompter.asked,
                 QStringList{QStringLiteral("notice:已为3000名人员分配班次“Day”。")});

        QTableView* grid = Area(session).grid();
        grid->clearSelection();
        // Only the last row is selected, far past the first pages read.
        grid->selectionModel()->select(grid->model()->index(kManyPersons - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        emit menu->aboutToShow();
        unassign->trigger();
        given = timecard::LoadAssignments(*rig.db);
        QCOMPARE(given->persons.size(), kManyPersons - 1);
        QVERIFY(!given->persons.contains(many.back()));
        // value() gives an empty string when there is no second notice, so the compare fails
        // instead of reading out of range.
        QCOMPARE(session.prompter.asked.value(1),
                 QStringLiteral("notice:已取消1名人员自己的班次。"));

        // A selected person removed behind the list: the store refuses the whole selection,
        // the notice names who is missing, and everybody keeps the shift they had.
        Entry(menu, "S_AllU")->trigger();
        QSqlQuery remove(rig.db->database());
        QVERIFY(remove.exec(
            QStringLiteral("DELETE FROM Userinfo WHERE Userid = '%1'").arg(many.front())));
        WhenModal([](QWidget* chooser) { ChooseShift(chooser, QStringLiteral("Night")); });
        emit menu->aboutToShow();
        assign->trigger();
        QCOMPARE(session.prompter.asked.value(2),
                 QStringLiteral("notice:以下人员不存在：") + many.front());
        // Compared with the 2999 assignments left after the removal above.
        QCOMPARE(timecard::LoadAssignments(*rig.db)->persons, given->persons);

        // With nobody selected both entries are off.
        Entry(menu, "S_NoneU")->trigger();
        emit menu->aboutToShow();
        QVERIFY(!assign->isEnabled() && !unassign->isEnabled());
    }
};

QTEST_MAIN(TestShiftAssignment)
#include "test_shift_assignment.moc"
