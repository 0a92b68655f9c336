// The personnel tab of the real main window: the department tree and the personnel grid over a
// real SQLite program folder, the search bar, the selection rules, the department commands
// through their dialogs, and the personnel commands against a simulated terminal over TCP.
#include "DialogFixture.h"
#include "LinkFixture.h"
#include "PersonnelRig.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/DatabaseQueries.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "app/WorkAreas.h"
#include "personnel/DepartmentDialogs.h"
#include "personnel/DepartmentTree.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonStore.h"
#include "personnel/PersonnelArea.h"
#include "personnel/TemplateFile.h"
#include "personnel/TerminalPairings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tavrel;
using ui::PersonGridModel;

namespace {

// Upper bound in milliseconds for each wait on a job that talks to the simulated terminal over
// TCP, used by the QTRY_..._WITH_TIMEOUT checks below.
constexpr int kJobTimeoutMs = 20000;
// Serial of the rig's simulated terminal, the key used to read and change that terminal's state
// through m_rig.sim.
constexpr int kSimSerial = test::PersonnelRig::kSimSerial;

// Builds an unsaved Person with the duty fixed to "Clerk" and the normal-user flag unless another
// is given; the userid is taken as Latin-1, so callers pass plain digit literals.
personnel::Person MakePerson(const char* userid, const QString& name, int deptid,
                             int mgFlag = personnel::kNormalUserFlag) {
    personnel::Person person;
    person.userid = QString::fromLatin1(userid);
    person.name = name;
    person.deptid = deptid;
    person.mgFlag = mgFlag;
    person.duty = QStringLiteral("Clerk");
    return person;
}

// Answers the next modal dialog once it shows.
template <typename Answer>
void WhenModal(Answer answer) {
    // The zero-delay timer fires inside the event loop that the modal dialog starts, so WhenModal
    // must be called before the click or trigger that opens the dialog. QTRY_VERIFY spins until a
    // modal widget is active; a failed check returns only from this lambda.
    QTimer::singleShot(0, [answer] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        answer(QApplication::activeModalWidget());
    });
}

} // namespace

// The test slots share one rig: its program folder, database and simulated terminal. initTestCase
// fills it with the department chain head > Sales > North and the persons 7, 12 and 30. Each slot
// opens its own Session on that folder. Slots that change those persons put them back, so later
// slots can expect the same three rows.
class TestPersonnelTab : public QObject {
    Q_OBJECT

    test::PersonnelRig m_rig;
    int m_sales = 0; // below the top-level department, with one sub-department
    int m_north = 0; // below sales

    // User ids of the grid's rows, in the grid's current order.
    static QStringList userids(const test::Session& session) {
        return test::ListedUserids(session);
    }
    static ui::PersonnelArea& area(const test::Session& session) { return test::AreaOf(session); }
    static void showTab(const test::Session& session) { QVERIFY(test::ShowPersonnelTab(session)); }
    // Replaces the selection with whole rows through the selection model, as a user's row
    // selection would. An empty list leaves nothing selected.
    void select(const test::Session& session, const QList<int>& rows) const {
        QTableView* grid = area(session).grid();
        grid->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Adds the person with SaveMode::Add and fails the test with the save's own message. An empty
    // terminal list passes no pairing list at all, not an empty one.
    void store(const personnel::Person& person, const QStringList& terminals = {}) {
        const auto saved = personnel::SavePerson(
            *m_rig.db, person, personnel::SaveMode::Add,
            terminals.isEmpty() ? std::nullopt : std::optional<QStringList>(terminals));
        QVERIFY2(saved.ok(), qPrintable(personnel::PersonSaveMessage(saved)));
    }

private slots:
    // start() returns an empty string on success and the problem text otherwise. The data built
    // here is 7 "Ann" at the top with terminals 1 and 10, 12 "O'Brien" as an administrator in
    // Sales on terminal 1, and 30 "Ann" in North with no terminal. Person 7 also gets one template
    // file, at finger index 0.
    void initTestCase() {
        const QString problem = m_rig.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // AddDepartment's id is checked to be positive at the next step, so a failed add stops the
        // suite here.
        m_sales = personnel::AddDepartment(*m_rig.db, QStringLiteral("Sales"), m_rig.head).id;
        m_north = personnel::AddDepartment(*m_rig.db, QStringLiteral("North"), m_sales).id;
        QVERIFY(m_sales > 0 && m_north > 0);

        store(MakePerson("7", QStringLiteral("Ann"), m_rig.head), {"1", "10"});
        store(MakePerson("12", QStringLiteral("O'Brien"), m_sales, personnel::kAdministratorFlag),
              {"1"});
        store(MakePerson("30", QStringLiteral("Ann"), m_north));
        QVERIFY(personnel::WriteTemplateFile(personnel::TemplateFilePath(m_rig.folder, 7, 0),
                                             QByteArray(180, 'a'), QByteArray(180, 'b')));
    }

    // The grid lists every stored person under the top-level department, with the drawn
    // columns: terminals joined by ",", fingerprints by their files, administrators in red.
    void gridShowsStoredPersons() {
        // A fresh window on the same folder, so the grid reads what initTestCase stored.
        test::Session session(m_rig.folder);
        showTab(session);
        QCOMPARE(session.window->workAreas().currentWidget(), &area(session));
        // Numbers by value, not as text (which would put 12 and 30 before 7).
        QCOMPARE(userids(session), (QStringList{"7", "12", "30"}));
        ui::DepartmentTreeWidget& tree = area(session).tree();
        QCOMPARE(tree.topLevelItemCount(), 1);
        // The top-level department shows under its built-in name, and it is the department
        // selected when the tab first opens.
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("总公司"));
        QCOMPARE(tree.selectedDepartment(), m_rig.head);

        const PersonGridModel& model = area(session).model();
        const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role);
        };
        // Person 7's two terminals are joined with a comma in pairing order. Person 30, who has
        // none, shows an empty string, not a placeholder.
        QCOMPARE(cell(0, PersonGridModel::TerminalsColumn).toString(), QStringLiteral("1,10"));
        QCOMPARE(cell(1, PersonGridModel::TerminalsColumn).toString(), QStringLiteral("1"));
        QCOMPARE(cell(2, PersonGridModel::TerminalsColumn).toString(), QString());
        // Only person 7's index-0 template file exists, so Finger1 is true and Finger2 false for
        // that row. Person 12 has no file at all.
        QCOMPARE(cell(0, PersonGridModel::Finger1Column, PersonGridModel::HasFingerprintRole),
                 QVariant(true));
        QCOMPARE(cell(0, PersonGridModel::Finger2Column, PersonGridModel::HasFingerprintRole),
                 QVariant(false));
        QCOMPARE(cell(1, PersonGridModel::Finger1Column, PersonGridModel::HasFingerprintRole),
                 QVariant(false));
        // The administrator flag is shown as its stored number.
        QCOMPARE(cell(1, PersonGridModel::MgFlagColumn).toString(), QStringLiteral("3"));
        QCOMPARE(cell(1, PersonGridModel::NameColumn, Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
        // A normal user's name has no foreground role at all (an invalid variant), not an explicit
        // black brush.
        QVERIFY(!cell(2, PersonGridModel::NameColumn, Qt::ForegroundRole).isValid());
        QTableView* grid = area(session).grid();
        // These model columns stay hidden while the fingerprint column stays visible.
        for (int column : {4, 5, 14, 15, 16})
            QVERIFY2(grid->isColumnHidden(column), qPrintable(QString::number(column)));
        QVERIFY(!grid->isColumnHidden(PersonGridModel::Finger1Column));

        // As drawn: red ink in the administrator's row only.
        const auto redPixels = [&](int row) {
            const QRect rect = grid->visualRect(model.index(row, PersonGridModel::NameColumn));
            const QImage image = grid->viewport()->grab(rect).toImage();
            int red = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor ink = image.pixelColor(x, y);
                    red += ink.red() - ink.green() > 80 && ink.red() - ink.blue() > 80;
                }
            return red;
        };
        // The screenshot is taken first, which also makes the window paint before the cells are
        // grabbed.
        QVERIFY(test::SaveShot(session.window.get(), QStringLiteral("personnel-tab-zh")));
        QVERIFY(redPixels(1) > 0);
        QCOMPARE(redPixels(2), 0);

        // Sorting by a column reorders the persons, numbers by value.
        grid->sortByColumn(PersonGridModel::UseridColumn, Qt::DescendingOrder);
        QCOMPARE(userids(session), (QStringList{"30", "12", "7"}));
        grid->sortByColumn(PersonGridModel::UseridColumn, Qt::AscendingOrder);
        QCOMPARE(userids(session), (QStringList{"7", "12", "30"}));

        // Choosing a department lists it with everything below it.
        const auto choose = [&](int department) {
            QTreeWidgetItem* node = tree.itemOf(department);
            QVERIFY(node);
            const QRect at = tree.visualItemRect(node);
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at.center());
        };
        choose(m_sales);
        // Sales lists its own person 12 together with 30 from its sub-department North.
        QCOMPARE(userids(session), (QStringList{"12", "30"}));
        choose(m_north);
        QCOMPARE(userids(session), QStringList{"30"});
    }

    void english() {
        test::Session session(m_rig.folder);
        // The copy fails when an earlier run already left the file there, so the file merely
        // existing is accepted as well.
        QVERIFY(QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                            QDir(m_rig.folder).filePath(QStringLiteral("English.ini"))) ||
                QFile::exists(QDir(m_rig.folder).filePath(QStringLiteral("English.ini"))));
        session.window->changeLanguage(QStringLiteral("English"));
        showTab(session);
        const PersonGridModel& model = area(session).model();
        QCOMPARE(model.headerData(PersonGridModel::TerminalsColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Terminals"));
        QCOMPARE(
            session.window->findChild<QLineEdit*>(QStringLiteral("E_Umachine"))->placeholderText(),
            QStringLiteral("Terminal"));
        QCOMPARE(area(session).gridMenu()->findChild<QAction*>(QStringLiteral("S_AllU"))->text(),
                 QStringLiteral("Select All"));
        QVERIFY(test::SaveShot(session.window.get(), QStringLiteral("personnel-tab-en")));
        // Switches back to the built-in language and installs an empty text set, so later slots
        // compare against the built-in texts again.
        session.window->changeLanguage(QString());
        app::SetActiveLanguage(std::make_shared<app::LanguageTexts>());
    }

    // The typed texts are compared as typed: an apostrophe is part of a name.
    void search_data() {
        // Each row gives the three texts to type into the search bar and the user ids expected in
        // grid order.
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing: everybody") << ""
                                            << ""
                                            << "" << QStringList{"7", "12", "30"};
        QTest::newRow("apostrophe") << ""
                                    << "O'Brien"
                                    << "" << QStringList{"12"};
        // The quote is taken as part of the name: it matches nobody and does not widen the search
        // to everyone.
        QTest::newRow("quote injection") << ""
                                         << "x' or '1'='1"
                                         << "" << QStringList{};
        QTest::newRow("name twice") << ""
                                    << "Ann"
                                    << "" << QStringList{"7", "30"};
        QTest::newRow("number and terminal") << "12"
                                             << ""
                                             << "1" << QStringList{"12"};
        QTest::newRow("terminal 10") << ""
                                     << ""
                                     << "10" << QStringList{"7"};
        // Person 30 is not paired with terminal 1, so the two conditions together match nobody.
        // The conditions combine, they are not alternatives.
        QTest::newRow("number not on terminal") << "30"
                                                << ""
                                                << "1" << QStringList{};
        // Typing "1a2" into the number field leaves "12", so the letters never reach the search.
        QTest::newRow("letters are not typed") << "1a2"
                                               << ""
                                               << "" << QStringList{"12"};
    }
    void search() {
        QFETCH(QString, userid);
        QFETCH(QString, name);
        QFETCH(QString, terminal);
        QFETCH(QStringList, expected);
        test::Session session(m_rig.folder);
        showTab(session);
        // Types through key clicks so the field's own input handling applies. An empty text types
        // nothing, which leaves that condition out.
        const auto type = [&](const char* field, const QString& text) {
            auto* edit = session.window->findChild<QLineEdit*>(QString::fromLatin1(field));
            QVERIFY(edit);
            QTest::keyClicks(edit, text);
        };
        type("E_Uid", userid);
        type("E_Uname", name);
        type("E_Umachine", terminal);
        // The spy is made before the click so the single listing emission is caught. Its first
        // argument is true when the listing succeeded.
        QSignalSpy listed(&area(session), &ui::PersonnelArea::listed);
        QTest::mouseClick(session.button("S_SearchU"), Qt::LeftButton);
        QTRY_COMPARE(listed.size(), 1);
        QCOMPARE(listed.front().front().toBool(), true);
        QCOMPARE(userids(session), expected);
    }

    // Commands on persons follow the selection; the pop-up offers the ribbon's commands as
    // enabled there.
    void selectionEnablesCommands() {
        test::Session session(m_rig.folder);
        showTab(session);
        // No selected row disables delete and move; one row or two rows enable both.
        for (const auto& [rows, enabled] :
             std::vector<std::pair<QList<int>, bool>>{{{}, false}, {{1}, true}, {{0, 2}, true}}) {
            select(session, rows);
            // Each selected row counts as one selected user id.
            QCOMPARE(area(session).selectedUserids().size(), rows.size());
            for (const char* name : {"S_DelU", "S_Move"})
                QVERIFY2(session.button(name)->isEnabled() == enabled, name);
        }
        // The editor's command is for one person alone; a double click on the row opens the
        // editor for that person.
        QToolButton* modify = session.button("S_ModifyU");
        QVERIFY(!modify->isEnabled());
        QTableView* grid = area(session).grid();
        // row1 holds the centre of model row 2, which is person 30 in the default order.
        const QPoint row1 = grid->visualRect(grid->model()->index(2, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row1);
        QVERIFY(modify->isEnabled());
        // The editor runs modally, so its answer is queued first; the double click returns only
        // after the dialog closes. L_bh is the field that holds the edited person's number.
        QString edited;
        WhenModal([&edited](QWidget* dialog) {
            edited = dialog->findChild<QLineEdit*>(QStringLiteral("L_bh"))->text();
            dialog->close();
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(edited, QStringLiteral("30"));
        // With two rows selected the editor command turns off again while delete stays on.
        select(session, {0, 1});
        QVERIFY(!modify->isEnabled());
        QVERIFY(session.button("S_DelU")->isEnabled());

        area(session).selectNone();
        QVERIFY(!session.button("S_DelU")->isEnabled());
        area(session).selectAll();
        QCOMPARE(area(session).selectedUserids(), (QStringList{"7", "12", "30"}));
        QMenu* menu = area(session).gridMenu();
        // Emitting aboutToShow makes the menu update its actions' enabled state without popping it
        // up.
        emit menu->aboutToShow();
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("S_DelU"))->isEnabled());
        // The editor's command is offered there as on the ribbon.
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("S_AddU"))->isEnabled());
    }

    // The ribbon's permission command opens the check tree for the selected person; checking
    // the floor pairs them with both its terminals, and the grid lists them so.
    void setPowerFromTheRibbon() {
        test::Session session(m_rig.folder);
        showTab(session);
        // The permission command needs a selection, so it starts disabled.
        QVERIFY(!session.button("S_SetPower")->isEnabled());
        select(session, {2}); // 30, paired with no terminal
        QCOMPARE(area(session).selectedUserids(), QStringList{"30"});
        QVERIFY(session.button("S_SetPower")->isEnabled());
        bool answered = false;
        // Ticks the first top-level item of the dialog's check tree through the model's
        // check-state role, as a user's tick would, then presses OK. answered is set only if every
        // check in the lambda passed.
        WhenModal([&answered](QWidget* dialog) {
            auto* tree = dialog->findChild<QAbstractItemView*>(QStringLiteral("cxTreeView1"));
            QVERIFY(tree);
            QAbstractItemModel* model = tree->model();
            QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("S_OK"));
            QVERIFY(ok && ok->isEnabled());
            ok->click();
            answered = true;
        });
        QTest::mouseClick(session.button("S_SetPower"), Qt::LeftButton);
        QVERIFY(answered);
        QStringList paired;
        // Reads the pairings straight from the database rather than from the grid. They are sorted
        // because the order they are read in is not fixed.
        const auto pairings = app::ReadPairings(*m_rig.db);
        QVERIFY(pairings);
        for (const app::Pairing& pairing : *pairings) {
            if (pairing.userid == QLatin1String("30"))
                paired << pairing.clientNumber;
        }
        paired.sort();
        QCOMPARE(paired, (QStringList{"1", "10"}));
        QCOMPARE(userids(session), (QStringList{"7", "12", "30"}));
        const PersonGridModel& model = area(session).model();
        QCOMPARE(model.data(model.index(2, PersonGridModel::TerminalsColumn)).toString(),
                 QStringLiteral("1,10"));
        // The person just given the terminals stays selected for the next command.
        QCOMPARE(area(session).selectedUserids(), QStringList{"30"});
        QVERIFY(session.button("S_SetPower")->isEnabled());
        // Back as it was, for the tests after this one.
        QVERIFY(personnel::ReplacePairings(*m_rig.db, QStringLiteral("30"), {}).ok());
    }

    void uploadWithoutSelectionSaysNoSelected() {
        test::Session session(m_rig.folder);
        showTab(session);
        QTest::mouseClick(session.button("S_UpFP"), Qt::LeftButton);
        // The prompter records each prompt as "kind:text". One notice is shown and no job starts.
        QCOMPARE(session.prompter.asked, QStringList{QStringLiteral("notice:尚未选择人员！")});
        QVERIFY(!session.window->operationBusy());
    }

    // The selected persons paired with a checked terminal go to it; the others stay home.
    void uploadSendsTheSelectedPersons() {
        // The simulated terminal's user list is emptied first, so afterwards it holds only what
        // this upload sent.
        m_rig.sim->updateState(kSimSerial, [](sim::SimTerminalState& state) {
            state.userList.users.clear();
            state.userList.kept = true;
        });
        test::Session session(m_rig.folder);
        showTab(session);
        auto& terminals = session.window->terminalArea().model();
        // Unchecks row 1 of the terminal list, so that terminal takes no part in the upload.
        QVERIFY(terminals.setData(terminals.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        select(session, {1, 2}); // 12 (paired with terminal 1) and 30 (paired with none)
        QTest::mouseClick(session.button("S_UpFP"), Qt::LeftButton);
        // The upload runs as a job; operationBusy going false marks its end.
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kJobTimeoutMs);
        QStringList held;
        const auto state = m_rig.sim->state(kSimSerial);
        QVERIFY(state);
        // Only 12 arrives: person 30 is selected too but is paired with no terminal.
        for (const sim::SimUser& user : state->userList.users)
            held << QString::number(user.number());
        QCOMPARE(held, QStringList{"12"});
        // Exactly one prompt is recorded, so the upload asked nothing more after the question.
        QCOMPARE(session.prompter.asked.size(), 1); // the question before the checked terminals
    }

    // A backup from the simulated terminal stores its users, and the grid lists them.
    void backupFillsTheGrid() {
        m_rig.sim->updateState(kSimSerial, [](sim::SimTerminalState& state) {
            // Fills the simulated terminal with users for the backup to fetch; afterwards the grid
            // lists them as 1 to 4.
            sim::GenerateUsers(state, {4, 1});
        });
        test::Session session(m_rig.folder);
        showTab(session);
        QCOMPARE(userids(session).size(), 3);
        QTest::mouseClick(session.button("S_Backup"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kJobTimeoutMs);
        // The grid may relist after the job ends, so the check retries until user 4 appears.
        QTRY_VERIFY(userids(session).contains(QStringLiteral("4")));
        // Numeric order puts the new users 1 to 4 before 7.
        QCOMPARE(userids(session), (QStringList{"1", "2", "3", "4", "7", "12", "30"}));
        // Stored with the pairing to the terminal and its templates.
        const PersonGridModel& model = area(session).model();
        // Row 0 is backed-up user 1: it is paired with terminal "1" and its template file was
        // written.
        QCOMPARE(model.index(0, PersonGridModel::TerminalsColumn).data().toString(),
                 QStringLiteral("1"));
        QCOMPARE(model.index(0, PersonGridModel::Finger1Column)
                     .data(PersonGridModel::HasFingerprintRole),
                 QVariant(true));
        QVERIFY(test::SaveShot(session.window.get(), QStringLiteral("personnel-after-backup")));
        // The persons backed up go again, not to disturb the other tests.
        for (const char* userid : {"1", "2", "3", "4"})
            QVERIFY(
                personnel::DeletePersonData(*m_rig.db, m_rig.folder, QString::fromLatin1(userid))
                    .ok);
    }

    // Add, rename, delete and move through the tree's menu and the real dialogs.
    void departmentTree() {
        test::Session session(m_rig.folder);
        showTab(session);
        ui::DepartmentTreeWidget& tree = area(session).tree();
        // The tree menu sets its enabled state when it is about to show, so each check below emits
        // aboutToShow after changing the current item.
        tree.setCurrentItem(tree.itemOf(m_sales));
        QMenu* menu = area(session).treeMenu();
        const auto action = [&](const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name));
        };
        // A department with a sub-department cannot be deleted, nor can the top-level one.
        emit menu->aboutToShow();
        // Sales has North below it, so it cannot be deleted; the top-level department cannot
        // either.
        QVERIFY(!action("S_DelD")->isEnabled());
        tree.setCurrentItem(tree.itemOf(m_rig.head));
        emit menu->aboutToShow();
        QVERIFY(!action("S_DelD")->isEnabled());

        // Add below the sales department; the dialog takes the name.
        tree.setCurrentItem(tree.itemOf(m_sales));
        WhenModal([](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FrmInputDept"));
            QVERIFY(test::SaveScreenshot(dialog, QStringLiteral("personnel-input-dept-zh")));
            // The name is typed with surrounding spaces, and the search below shows it is stored
            // exactly as typed.
            test::SetText(dialog, "Edit1", QStringLiteral(" South "));
            test::Click(dialog, "S_OK");
        });
        action("S_AddD")->trigger();
        // Reloads the department tree from the database on each call, independent of what the
        // widget shows.
        const auto reread = [&] { return personnel::LoadDepartmentTree(*m_rig.db); };
        const auto added = reread();
        QVERIFY(added);
        const auto& nodes = added->nodes();
        const auto south = std::find_if(nodes.begin(), nodes.end(), [](const auto& node) {
            return node.name == QStringLiteral(" South ");
        });
        QVERIFY(south != nodes.end());
        const int southId = south->id;
        QCOMPARE(south->parentId, m_sales);
        QTreeWidgetItem* southNode = tree.itemOf(southId);
        QVERIFY(southNode);
        // The widget also gains the new node, placed under Sales.
        QCOMPARE(southNode->parent(), tree.itemOf(m_sales));

        // A duplicate name adds nothing and says why; blanks only add nothing silently.
        WhenModal([](QWidget* dialog) {
            test::SetText(dialog, "Edit1", QStringLiteral("North"));
            test::Click(dialog, "S_OK");
        });
        action("S_AddD")->trigger();
        // North already exists, so the add is refused with one notice.
        QCOMPARE(session.prompter.asked,
                 QStringList{QStringLiteral("notice:输入的部门名称与已有部门重复！")});
        WhenModal([](QWidget* dialog) {
            test::SetText(dialog, "Edit1", QStringLiteral("   "));
            test::Click(dialog, "S_OK");
        });
        action("S_AddD")->trigger();
        // The blank name adds nothing and shows no second prompt.
        QCOMPARE(session.prompter.asked.size(), 1);
        // Four departments remain: the top level, Sales, North and South.
        QCOMPARE(reread()->nodes().size(), std::size_t(4));

        // Rename, with the old name offered.
        tree.setCurrentItem(southNode);
        WhenModal([](QWidget* dialog) {
            // The rename dialog opens with the current name, spaces included.
            QCOMPARE(test::Control<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral(" South "));
            test::SetText(dialog, "Edit1", QStringLiteral("South"));
            test::Click(dialog, "S_OK");
        });
        action("S_ModifyD")->trigger();
        QCOMPARE(southNode->text(0), QStringLiteral("South"));
        QCOMPARE(reread()->find(southId)->name, QStringLiteral("South"));

        // Move two persons to the new department through the move dialog.
        select(session, {0, 1}); // 7 and 12
        WhenModal([southId](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FrmSdept"));
            // The move dialog has its own department tree; choosing South there and pressing OK
            // moves the selected persons.
            auto* dialogTree = dialog->findChild<ui::DepartmentTreeWidget*>();
            dialogTree->setCurrentItem(dialogTree->itemOf(southId));
            QVERIFY(test::SaveScreenshot(dialog, QStringLiteral("personnel-move-dept-zh")));
            test::Click(dialog, "S_OK");
        });
        QTest::mouseClick(session.button("S_Move"), Qt::LeftButton);
        // Dereferences the read person directly, so the person must exist.
        const auto deptOf = [&](const char* userid) {
            return personnel::ReadPerson(*m_rig.db, QString::fromLatin1(userid)).person->deptid;
        };
        QCOMPARE(deptOf("12"), southId);
        QCOMPARE(deptOf("7"), southId);
        // Person 30 was not selected and stays in North.
        QCOMPARE(deptOf("30"), m_north);

        // Deleting the department moves its persons up to the parent.
        tree.setCurrentItem(tree.itemOf(southId));
        emit menu->aboutToShow();
        // South now has no sub-department, so it can be deleted.
        QVERIFY(action("S_DelD")->isEnabled());
        action("S_DelD")->trigger();
        QCOMPARE(session.prompter.asked.last(),
                 QStringLiteral("confirm:ok: 确定要删除当前选择的部门吗？"));
        QVERIFY(!tree.itemOf(southId));
        QVERIFY(!reread()->find(southId));
        QCOMPARE(deptOf("12"), m_sales);
        QCOMPARE(deptOf("7"), m_sales);
        // The tree shows the parent's personnel now.
        QCOMPARE(userids(session), (QStringList{"7", "12", "30"}));
        // Back where the other tests expect them.
        QVERIFY(personnel::MovePersons(*m_rig.db, {"7"}, m_rig.head).ok());
        QVERIFY(personnel::MovePersons(*m_rig.db, {"12"}, m_sales).ok());
    }

    void dialogsInEnglish() {
        // The guard puts the built-in language back when the slot ends. The two dialogs are built
        // directly, without a main window.
        test::BuiltInLanguageGuard guard;
        auto loaded = app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        QVERIFY(loaded.texts);
        app::SetActiveLanguage(loaded.texts);
        ui::TFrmInputDept input;
        QCOMPARE(input.windowTitle(), QStringLiteral("Department Name"));
        QVERIFY(test::SaveScreenshot(&input, QStringLiteral("personnel-input-dept-en")));
        ui::TFrmSdept move;
        // The move dialog's tree is filled from the database tree; the loaded result is
        // dereferenced, so it must have loaded.
        move.tree().showTree(*personnel::LoadDepartmentTree(*m_rig.db));
        QCOMPARE(move.windowTitle(), QStringLiteral("Change Department"));
        QVERIFY(test::SaveScreenshot(&move, QStringLiteral("personnel-move-dept-en")));
    }

    // Deleting persons asks first and takes their records, pairings and template files.
    void deletePersons() {
        // Person 55 gets a pairing with terminal 1, a template file at finger index 1 and one
        // attendance record, so the deletion can be checked against each of them.
        store(MakePerson("55", QStringLiteral("Gone"), m_rig.head), {"1"});
        const QString file = personnel::TemplateFilePath(m_rig.folder, 55, 1);
        QVERIFY(personnel::WriteTemplateFile(file, QByteArray(180, 'c'), QByteArray(180, 'd')));
        QSqlQuery record(m_rig.db->database());
        QVERIFY2(record.exec(QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType) "
                                            "VALUES ('55', '2024-03-01 08:00:00', 'I')")),
                 qPrintable(record.lastError().text()));
        test::Session session(m_rig.folder);
        showTab(session);
        const int row = int(userids(session).indexOf(QStringLiteral("55")));
        QVERIFY(row >= 0);
        select(session, {row});
        // The first delete is answered no and must keep 55; the second is answered yes.
        session.prompter.answer = false;
        QTest::mouseClick(session.button("S_DelU"), Qt::LeftButton);
        QVERIFY(userids(session).contains(QStringLiteral("55")));
        session.prompter.answer = true;
        QTest::mouseClick(session.button("S_DelU"), Qt::LeftButton);
        QCOMPARE(session.prompter.asked.last(),
                 QStringLiteral("confirm:ok:确定要删除选中的员工吗？"));
        QVERIFY(!userids(session).contains(QStringLiteral("55")));
        // Deletion removes the person record, the template file, every pairing row and every
        // attendance row.
        QVERIFY(!personnel::ReadPerson(*m_rig.db, QStringLiteral("55")).person);
        QVERIFY(!QFile::exists(file));
        QSqlQuery pairings(m_rig.db->database());
        QVERIFY(pairings.exec(QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE Userid='55'")));
        QVERIFY(pairings.next());
        QCOMPARE(pairings.value(0).toInt(), 0);
        QVERIFY(record.exec(QStringLiteral("SELECT COUNT(*) FROM Checkinout WHERE Userid='55'")));
        QVERIFY(record.next());
        QCOMPARE(record.value(0).toInt(), 0);
    }

    // A person the database refuses to delete stays listed, and the window says which and
    // why; the others selected with it are deleted.
    void refusedDeletionIsSaid() {
        // Both persons are stored normally. A trigger then aborts any delete of 56 with its own
        // message, and the scope guard drops the trigger on every exit, even when a check fails.
        store(MakePerson("56", QStringLiteral("Kept"), m_rig.head));
        store(MakePerson("57", QStringLiteral("Leaves"), m_rig.head));
        QSqlQuery sql(m_rig.db->database());
        QVERIFY2(sql.exec(QStringLiteral("CREATE TRIGGER keep56 BEFORE DELETE ON Userinfo WHEN "
                                         "old.Userid = '56' BEGIN SELECT RAISE(ABORT, "
                                         "'kept by the site'); END")),
                 qPrintable(sql.lastError().text()));
        const auto dropTrigger =
            qScopeGuard([&] { sql.exec(QStringLiteral("DROP TRIGGER keep56")); });
        test::Session session(m_rig.folder);
        showTab(session);
        const QStringList listed = userids(session);
        // Row positions come from the listed order, so the selection holds exactly 56 and 57.
        select(session, {int(listed.indexOf(QStringLiteral("56"))),
                         int(listed.indexOf(QStringLiteral("57")))});
        session.prompter.answer = true;
        QTest::mouseClick(session.button("S_DelU"), Qt::LeftButton);
        const QStringList after = userids(session);
        QVERIFY(after.contains(QStringLiteral("56")) && !after.contains(QStringLiteral("57")));
        QVERIFY(personnel::ReadPerson(*m_rig.db, QStringLiteral("56")).person);
        const QString notice = session.prompter.asked.last();
        // The notice names 56 with the database's reason and does not mention 57, which was
        // deleted.
        QVERIFY2(notice.startsWith(QStringLiteral("notice:以下人员没有删除：")) &&
                     notice.contains(QStringLiteral("56: ")) &&
                     notice.contains(QStringLiteral("kept by the site")) &&
                     !notice.contains(QStringLiteral("57")),
                 qPrintable(notice));
        // The refusal is told once, not once per person.
        QCOMPARE(session.prompter.asked.count(notice), 1);
    }

    // Without the department tree a chosen department's persons are not known: the window
    // says the departments cannot be read and lists nobody, not everybody.
    void unreadableDepartmentsListNobody() {
        test::Session session(m_rig.folder);
        showTab(session);
        ui::DepartmentTreeWidget& tree = area(session).tree();
        QTreeWidgetItem* sales = tree.itemOf(m_sales);
        QVERIFY(sales);
        QSqlQuery sql(m_rig.db->database());
        // Renaming the department table makes every department read fail. The tree was already
        // built, so Sales can still be clicked, and the guard renames the table back on exit.
        QVERIFY2(sql.exec(QStringLiteral("ALTER TABLE Dept RENAME TO DeptAway")),
                 qPrintable(sql.lastError().text()));
        const auto putBack =
            qScopeGuard([&] { sql.exec(QStringLiteral("ALTER TABLE DeptAway RENAME TO Dept")); });
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(sales).center());
        QCOMPARE(userids(session), QStringList());
        // value() yields an empty string when nothing was asked, where last() would assert.
        QCOMPARE(session.prompter.asked.value(session.prompter.asked.size() - 1),
                 QStringLiteral("notice:读取部门列表错误！"));
    }

    // A department of more persons than the grid reads at once: each has a row, selecting all
    // selects every one, a row far down shows its person once scrolled to, and a refresh keeps
    // a selected person far down selected.
    void morePersonsThanAPage() {
        const int many = personnel::AddDepartment(*m_rig.db, QStringLiteral("Many"), m_rig.head).id;
        QVERIFY(many > 0);
        // Two full pages plus three rows: with pages of N rows this is 2N + 3, so the last page
        // holds only 3.
        constexpr int kMany = PersonGridModel::kPageRows * 2 + 3;
        QSqlDatabase db = m_rig.db->database();
        // On exit the guard removes these persons and the department, so later slots keep their
        // expected listings.
        const auto remove = qScopeGuard([&] {
            QSqlQuery sql(db);
            sql.exec(QStringLiteral("DELETE FROM Userinfo WHERE Deptid = %1").arg(many));
            personnel::DeleteDepartment(*m_rig.db, many);
        });
        // The inserts run in one transaction and bypass SavePerson, so these persons have no
        // pairings or templates. Their ids start at 900 and rise, which is also the grid's numeric
        // order.
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(
            insert.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, "
                                          "Groupid, MgFlag, UserFlag) VALUES (?, ?, ?, 1, 1, 0)")));
        QStringList stored;
        for (int n = 0; n < kMany; ++n) {
            stored << QString::number(900 + n);
            insert.addBindValue(stored.back());
            insert.addBindValue(QStringLiteral("Many %1").arg(n));
            insert.addBindValue(many);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(db.commit());

        test::Session session(m_rig.folder);
        showTab(session);
        ui::DepartmentTreeWidget& tree = area(session).tree();
        QTreeWidgetItem* node = tree.itemOf(many);
        QVERIFY(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        QCOMPARE(userids(session), stored);
        QTableView* grid = area(session).grid();
        // The row count covers every person even though the rows are read a page at a time.
        QCOMPARE(grid->model()->rowCount(), kMany);
        area(session).selectAll();
        QCOMPARE(area(session).selectedUserids(), stored);

        const int last = kMany - 1;
        grid->scrollToBottom();
        // A row far down may be read only after it is scrolled to, so its name is polled until it
        // shows.
        QTRY_COMPARE_WITH_TIMEOUT(
            grid->model()->index(last, PersonGridModel::NameColumn).data().toString(),
            QStringLiteral("Many %1").arg(last), kJobTimeoutMs);
        select(session, {last});
        // The refresh relists the persons yet keeps the far-down person selected.
        area(session).refresh();
        QCOMPARE(userids(session), stored);
        QCOMPARE(area(session).selectedUserids(), QStringList{stored.back()});
    }
};

QTEST_MAIN(TestPersonnelTab)
#include "test_personnel_tab.moc"
