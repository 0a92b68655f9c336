// The permission dialogs over a real SQLite database with registered terminals and stored
// persons: the floor/terminal tree, its check boxes under the mouse and the keyboard, what OK
// stores for one or several persons, the copy with its confirmation, and both dialogs in
// Chinese and English.
#include "DialogFixture.h"
#include "RecordingPrompter.h"
#include "app/DatabaseQueries.h"
#include "app/LanguageTexts.h"
#include "app/TerminalRegistry.h"
#include "personnel/CopyPowerDialog.h"
#include "personnel/PermissionDialogs.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonStore.h"
#include "personnel/SetPowerDialog.h"
#include "personnel/SetPowerTreeModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>

using namespace tavrel;
using test::Control;

namespace {

// Exact strings the RecordingPrompter records for the copy dialog, kind prefix included: kMsg113
// is the confirmation asked before copying, and kMsg114 and kMsg115 are the notices after a
// finished copy and for an unknown personnel number.
const QString kMsg113 = QStringLiteral("confirm:ok:确定要复制选择人员的功能权限吗？");
const QString kMsg114 = QStringLiteral("notice:复制选择人员的功能权限完成！");
const QString kMsg115 = QStringLiteral("notice:输入的人员编号不存在，请检查！");

// Terminals 1, 2, 3, 7, 10 and 13, terminal n on floor n % 5: the fifth floor stays empty.
// Persons 5 (group 7, verify mode 2, on terminals 3 and 7 as backup left them), 6 (on 10),
// 8 (on 1) and 9 (on nothing).
class PermissionWorld {
public:
    // Any failure returns early with m_ready still false, so each test's QVERIFY(world.ready())
    // stops before a dialog runs on a half-built database.
    PermissionWorld() {
        if (!m_folder.db())
            return;
        // Each floor is n % kFloorCount. For example, 7 % 5 = 2 puts terminal 7 beside terminal 2
        // in the third group, 10 lands on floor 0 (the first group), and 3 and 13 share floor 3,
        // so floor 4 gets no terminal.
        for (const int n : {1, 2, 3, 7, 10, 13}) {
            app::TerminalInput input;
            input.number = QString::number(n);
            // Serials are 1000 + n, so no two terminals share one.
            input.serial = QString::number(1000 + n);
            input.name = QStringLiteral("Gate %1").arg(n);
            input.floorId = n % app::kFloorCount;
            if (!app::AddTerminal(db(), input).ok())
                return;
        }
        // && stops at the first failed step. Person 5 is saved with no terminals, and its two
        // pairings are inserted directly so they carry PowerFlag 3 and 1 instead of the 0 that
        // SavePerson stores, as the later "3:3" and "7:1" checks rely on.
        m_ready = addPerson("5", 7, 2) && addPerson("6", 1, 0, {"10"}) &&
                  addPerson("8", 1, 0, {"1"}) && addPerson("9", 3, 1) &&
                  execute("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES "
                          "('5', '3', 3), ('5', '7', 1)");
    }

    bool ready() const { return m_ready; }
    // Dereferences the folder's connection unchecked, so it is only usable once ready() has
    // returned true.
    const app::DatabaseConnection& db() const { return *m_folder.db(); }

    std::vector<app::TerminalRecord> registry() const {
        // A failed load yields an empty registry, so a dialog built from it would show floors
        // without terminals.
        return app::LoadTerminalRecords(db()).value_or(std::vector<app::TerminalRecord>{});
    }

    // "terminal:PowerFlag" of the person, by terminal number as text.
    QStringList pairingsOf(const QString& userid) const {
        const auto pairings = app::ReadPairings(db());
        // A failed read returns a single "<failed>" row, so comparisons against an expected list,
        // including an empty one, fail visibly instead of passing.
        if (!pairings)
            return {QStringLiteral("<failed>")};
        QStringList rows;
        for (const app::Pairing& pairing : *pairings)
            if (pairing.userid == userid)
                rows << pairing.clientNumber + u':' + QString::number(pairing.powerFlag);
        return rows;
    }

    // "group:verify mode" of the person.
    QString groupAndMode(const QString& userid) const {
        const auto read = personnel::ReadPerson(db(), userid);
        if (!read.person)
            return QStringLiteral("missing");
        // Person 5, for example, gives "7:2".
        return QStringLiteral("%1:%2").arg(read.person->groupid).arg(read.person->userFlag);
    }

    // Runs raw SQL straight on the connection for setups the stores do not offer (triggers,
    // renamed tables, extra rows). It logs the statement with the driver's error before returning
    // false, so the QVERIFY around it shows why.
    bool execute(const char* statement) const {
        QSqlQuery query(db().database());
        if (query.exec(QString::fromUtf8(statement)))
            return true;
        qWarning() << statement << query.lastError().text();
        return false;
    }

private:
    bool addPerson(const char* userid, int group, int mode, const QStringList& terminals = {}) {
        personnel::Person person;
        person.userid = QString::fromLatin1(userid);
        person.name = QStringLiteral("Person %1").arg(person.userid);
        person.groupid = group;
        person.userFlag = mode;
        // SaveMode::Add with a terminal list stores each listed terminal with PowerFlag 0, which
        // is why person 6 reads back as "10:0".
        return personnel::SavePerson(db(), person, personnel::SaveMode::Add, terminals).ok();
    }

    // Supplies the database every helper uses; it lives as long as the world.
    test::TemporaryProgramFolder m_folder;
    bool m_ready = false;
};

// The texts of the tree as shown: floors at the top level, their terminals one level down
// (indented by two blanks); a "+" in front of every checked node.
QStringList ShownTree(const QTreeView* view) {
    // Only two levels are listed, because the tree is walked as floors and their direct children.
    QStringList shown;
    const QAbstractItemModel* model = view->model();
    const auto line = [](const QModelIndex& index, const QString& indent) {
        // Only a full Qt::Checked earns the "+", so a partly checked floor shows bare.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return indent + (checked ? QStringLiteral("+") : QString()) + index.data().toString();
    };
    for (int floor = 0; floor < model->rowCount(); ++floor) {
        const QModelIndex floorIndex = model->index(floor, 0);
        shown << line(floorIndex, {});
        for (int row = 0; row < model->rowCount(floorIndex); ++row)
            shown << line(model->index(row, 0, floorIndex), QStringLiteral("  "));
    }
    return shown;
}

QModelIndex NodeNamed(const QTreeView* view, const QString& text) {
    // Finds the first node whose display text matches exactly, searching children too. An absent
    // text gives an invalid index, which the click helpers turn into a failure.
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
}

// Where the view draws the check box of a node.
QRect CheckBoxOf(QTreeView* view, const QModelIndex& index) {
    // Builds the same option a delegate would draw with, so the style returns the indicator's
    // rectangle inside the row instead of the row itself.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    // Both features are needed: without the display flag and the text, the style could place the
    // indicator as if the row had no label.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

void ClickCheckBox(QTreeView* view, const QString& node) {
    const QModelIndex index = NodeNamed(view, node);
    // A failing QVERIFY2 here returns only from this helper; QtTest still records the failure
    // against the running test.
    QVERIFY2(index.isValid(), qPrintable(node));
    // Clicks the indicator's centre on the viewport, since the view maps mouse positions in
    // viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CheckBoxOf(view, index).center());
}

void PressSpaceOn(QTreeView* view, const QString& node) {
    const QModelIndex index = NodeNamed(view, node);
    QVERIFY2(index.isValid(), qPrintable(node));
    // Space acts on the current index, so the node has to be made current first.
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Space);
}

QTreeView* TreeOf(QDialog& dialog) {
    // Both dialogs name their tree "cxTreeView1", so this works for either.
    return Control<QTreeView>(&dialog, "cxTreeView1");
}

bool Expose(QDialog& dialog) {
    // Mouse clicks need a mapped window with real geometry; a timeout returns false and the
    // callers fail on it.
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

} // namespace

// Runs every dialog test on a fresh PermissionWorld, with prompts recorded rather than shown, so
// answers come from RecordingPrompter.answer and each message can be compared afterwards.
class TestPermissionDialogs : public QObject {
    Q_OBJECT

private slots:
    // One person: their terminals checked and no floor; several: nothing checked.
    void treeShowsFloorsTerminalsAndPairings_data() {
        QTest::addColumn<QStringList>("persons");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("screenshot");
        // For person 5, terminals 7 and 3 are checked, yet floors 3 and 4 stay bare even though
        // each holds one checked terminal.
        QTest::newRow("one person")
            << QStringList{"5"}
            << QStringList{"第1组",         "  10[Gate 10]", "第2组",        "  1[Gate 1]",
                           "第3组",         "  2[Gate 2]",   "  +7[Gate 7]", "第4组",
                           "  13[Gate 13]", "  +3[Gate 3]",  "第5组"}
            << "SetPowerDialog";
        // Persons 5, 6 and 8 each have pairings, but with several persons selected the tree starts
        // with nothing checked.
        QTest::newRow("three persons")
            << QStringList{"5", "6", "8"}
            << QStringList{"第1组",         "  10[Gate 10]", "第2组",       "  1[Gate 1]",
                           "第3组",         "  2[Gate 2]",   "  7[Gate 7]", "第4组",
                           "  13[Gate 13]", "  3[Gate 3]",   "第5组"}
            << QString();
    }
    void treeShowsFloorsTerminalsAndPairings() {
        QFETCH(QStringList, persons);
        QFETCH(QStringList, shown);
        QFETCH(QString, screenshot);
        PermissionWorld world;
        QVERIFY(world.ready());
        test::RecordingPrompter prompter;
        ui::TFrmSetPower dialog(world.db(), world.registry(), persons, prompter);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置权限"));
        QCOMPARE(ShownTree(TreeOf(dialog)), shown);
        // Each floor is expanded already at construction, before the dialog is ever shown.
        for (int floor = 0; floor < app::kFloorCount; ++floor)
            QVERIFY(TreeOf(dialog)->isExpanded(TreeOf(dialog)->model()->index(floor, 0)));
        QVERIFY(Control<QPushButton>(&dialog, "S_OK")->isEnabled());
        QVERIFY(prompter.asked.isEmpty());
        // Only the row that names a screenshot saves one.
        if (!screenshot.isEmpty())
            QVERIFY(test::SaveScreenshot(&dialog, screenshot));
    }

    // The mouse on a check box and the space key work the tree's rules; a click on the text
    // beside the box changes nothing.
    void checkBoxesFollowTreeRules() {
        PermissionWorld world;
        QVERIFY(world.ready());
        test::RecordingPrompter prompter;
        ui::TFrmSetPower dialog(world.db(), world.registry(), {"9"}, prompter);
        QVERIFY(Expose(dialog));
        QTreeView* view = TreeOf(dialog);

        const QModelIndex floor = NodeNamed(view, QStringLiteral("第3组"));
        // A click at the centre of the row's text, away from the box, must leave the floor
        // unchecked.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(floor).center());
        QVERIFY(!ShownTree(view).contains(QStringLiteral("+第3组")));

        // Checking floor 3 checks both of its terminals, 2 and 7.
        ClickCheckBox(view, QStringLiteral("第3组"));
        QCOMPARE(ShownTree(view).filter(QStringLiteral("+")),
                 (QStringList{"+第3组", "  +2[Gate 2]", "  +7[Gate 7]"}));
        // Unchecking terminal 2 keeps the floor checked while terminal 7 still is; the next space
        // on 7 clears them all.
        PressSpaceOn(view, QStringLiteral("2[Gate 2]"));
        QCOMPARE(ShownTree(view).filter(QStringLiteral("+")),
                 (QStringList{"+第3组", "  +7[Gate 7]"}));
        PressSpaceOn(view, QStringLiteral("7[Gate 7]"));
        QVERIFY(ShownTree(view).filter(QStringLiteral("+")).isEmpty());
        // Checking one terminal of floor 4 marks the floor too, even though terminal 3 there stays
        // unchecked.
        ClickCheckBox(view, QStringLiteral("13[Gate 13]"));
        QCOMPARE(ShownTree(view).filter(QStringLiteral("+")),
                 (QStringList{"+第4组", "  +13[Gate 13]"}));
        // Only terminal numbers are reported, never the floor that shows checked.
        QCOMPARE(dialog.model().tree().checkedTerminals(), QStringList{"13"});

        // A right click selects the whole row and checks nothing.
        const QModelIndex gate = NodeNamed(view, QStringLiteral("1[Gate 1]"));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(gate).center());
        QCOMPARE(view->currentIndex(), gate);
        QVERIFY(view->selectionModel()->isRowSelected(gate.row(), gate.parent()));
        QCOMPARE(dialog.model().tree().checkedTerminals(), QStringList{"13"});
    }

    // OK through the personnel tab's entry point: every selected person ends up on exactly
    // the checked terminals, made by hand; nobody else changes.
    void okPairsSelectedPersonsWithCheckedTerminals_data() {
        QTest::addColumn<QStringList>("persons");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("pairings"); // of each selected person
        QTest::newRow("two checked terminals")
            << QStringList{"9"} << QStringList{"1[Gate 1]", "13[Gate 13]"}
            << QStringList{"1:0", "13:0"};
        QTest::newRow("one person changed")
            << QStringList{"5"} << QStringList{"3[Gate 3]", "第1组"} << QStringList{"10:0", "7:0"};
        QTest::newRow("several persons, a floor")
            << QStringList{"5", "8"} << QStringList{"第4组"} << QStringList{"13:0", "3:0"};
        // With no clicks and nothing checked for several persons, OK leaves each selected person
        // with no pairings at all.
        QTest::newRow("several persons unchanged")
            << QStringList{"5", "6", "8"} << QStringList{} << QStringList{};
        // Floor 5 has no terminals, so checking it adds nothing, and person 8 loses terminal 1.
        QTest::newRow("empty floor stores nothing")
            << QStringList{"8", "9"} << QStringList{"第5组"} << QStringList{};
    }
    void okPairsSelectedPersonsWithCheckedTerminals() {
        QFETCH(QStringList, persons);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, pairings);
        PermissionWorld world;
        QVERIFY(world.ready());
        QStringList everybody{"5", "6", "8", "9"};
        // Snapshot everyone before OK, so the persons left out of the selection can be checked for
        // being untouched.
        std::map<QString, QStringList> before;
        for (const QString& person : everybody)
            before[person] = world.pairingsOf(person);

        test::RecordingPrompter prompter;
        int result = -1;
        // The lambda stands in for the modal run of the dialog and its return value counts as the
        // dialog's result. Returning -1 when the window never shows makes the Accepted check below
        // fail.
        const bool changed = ui::SetPowerOfPersons(world.db(), world.registry(), persons, nullptr,
                                                   &prompter, [&](QDialog& dialog) {
                                                       if (!Expose(dialog))
                                                           return -1;
                                                       for (const QString& node : clicks)
                                                           ClickCheckBox(TreeOf(dialog), node);
                                                       test::Click(&dialog, "S_OK");
                                                       result = dialog.result();
                                                       return result;
                                                   });
        QVERIFY(changed);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(prompter.asked.isEmpty());
        for (const QString& person : everybody)
            QCOMPARE(world.pairingsOf(person),
                     persons.contains(person) ? pairings : before[person]);
    }

    // A terminal numbered 0 sits on a floor whose node would share its key: its pairing shows
    // on the terminal and survives saving.
    void terminalZeroIsMatchedAmongTerminalsOnly() {
        PermissionWorld world;
        QVERIFY(world.ready());
        // The extra terminal is inserted before registry() is read, so the dialog sees a terminal
        // "0" on floor 0.
        QVERIFY(world.execute("INSERT INTO FingerClient (Clientid, ClientName, ClientNumber, "
                              "FloorID) VALUES ('999', 'Old', '0', 0)"));
        QVERIFY(world.execute("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES "
                              "('9', '0', 0)"));
        test::RecordingPrompter prompter;
        ui::TFrmSetPower dialog(world.db(), world.registry(), {"9"}, prompter);
        // Terminal 0 is listed first under the first group and carries the check, while the floor
        // node beside it stays bare.
        QCOMPARE(ShownTree(TreeOf(dialog)).mid(0, 3),
                 (QStringList{"第1组", "  +0[Old]", "  10[Gate 10]"}));
        QVERIFY(Expose(dialog));
        ClickCheckBox(TreeOf(dialog), QStringLiteral("2[Gate 2]"));
        test::Click(&dialog, "S_OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The saved pairings keep terminal 0 next to the newly checked 2.
        QCOMPARE(world.pairingsOf("9"), (QStringList{"0:0", "2:0"}));
    }

    // Saving a tree that could not be read would take the persons off every terminal.
    void unreadPairingsCannotBeSaved() {
        PermissionWorld world;
        QVERIFY(world.ready());
        // Renaming the table makes the dialog's read of the pairings fail while the persons and
        // terminals still load.
        QVERIFY(world.execute("ALTER TABLE UserPower RENAME TO UserPowerAway"));
        test::RecordingPrompter prompter;
        ui::TFrmSetPower dialog(world.db(), world.registry(), {"5"}, prompter);
        QCOMPARE(prompter.asked.size(), 1);
        QVERIFY(prompter.asked.front().startsWith(QStringLiteral("notice:读取权限失败：")));
        QVERIFY(!Control<QPushButton>(&dialog, "S_OK")->isEnabled());
        // With the table back, S_OKClick is called directly past the disabled button, proving the
        // slot itself stores nothing: person 5 keeps "3:3" and "7:1".
        QVERIFY(world.execute("ALTER TABLE UserPowerAway RENAME TO UserPower"));
        dialog.S_OKClick();
        QCOMPARE(world.pairingsOf("5"), (QStringList{"3:3", "7:1"}));
    }

    // A person the database refuses keeps their pairings and is named; the others are stored
    // and the dialog stays for another try.
    void refusedPersonIsReportedAndKeepsPairings() {
        PermissionWorld world;
        QVERIFY(world.ready());
        // The trigger aborts each insert of a pairing for person 6 only.
        QVERIFY(world.execute("CREATE TRIGGER refuse BEFORE INSERT ON UserPower WHEN "
                              "NEW.Userid = '6' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        test::RecordingPrompter prompter;
        ui::TFrmSetPower dialog(world.db(), world.registry(), {"5", "6", "8"}, prompter);
        QVERIFY(Expose(dialog));
        ClickCheckBox(TreeOf(dialog), QStringLiteral("2[Gate 2]"));
        test::Click(&dialog, "S_OK");
        QCOMPARE(prompter.asked.size(), 1);
        // The single notice names person 6 first; the message is printed on failure to show what
        // was said instead.
        QVERIFY2(prompter.asked.front().startsWith(QStringLiteral("notice:6: 权限保存失败：")),
                 qPrintable(prompter.asked.front()));
        QVERIFY(dialog.isVisible());
        // stored() is true because persons 5 and 8 were saved, even though the dialog stays open.
        QVERIFY(dialog.stored());
        QCOMPARE(world.pairingsOf("5"), QStringList{"2:0"});
        // Person 6 still has terminal 10, so the refused save did not leave them without their old
        // pairing.
        QCOMPARE(world.pairingsOf("6"), QStringList{"10:0"});
        QCOMPARE(world.pairingsOf("8"), QStringList{"2:0"});
    }

    // Copying from person 5 to a selection holding 5: Yes changes the others only (group,
    // verify mode and pairings with 5's flags), No and an unknown source change nothing.
    void copy_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("pairingsOf8");
        QTest::addColumn<QString>("groupOf8");
        QTest::addColumn<bool>("closed");
        // On Yes, person 8 takes 5's pairings with their flags ("3:3", "7:1") and 5's "7:2" group
        // and mode.
        QTest::newRow("yes") << "5" << true << QStringList{kMsg113, kMsg114}
                             << QStringList{"3:3", "7:1"} << "7:2" << true;
        // On No only the confirmation is asked, and person 8 keeps "1:0" both ways.
        QTest::newRow("no") << "5" << false << QStringList{kMsg113} << QStringList{"1:0"} << "1:0"
                            << false;
        // Copying from person 9, who has no pairings, empties person 8's and gives them 9's "3:1".
        QTest::newRow("from nobody's pairings")
            << "9" << true << QStringList{kMsg113, kMsg114} << QStringList{} << "3:1" << true;
        // An unknown number gets the notice without any confirmation being asked.
        QTest::newRow("unknown source")
            << "404" << true << QStringList{kMsg115} << QStringList{"1:0"} << "1:0" << false;
        // An empty field asks nothing and changes nothing.
        QTest::newRow("nothing typed")
            << "" << true << QStringList{} << QStringList{"1:0"} << "1:0" << false;
    }
    void copy() {
        QFETCH(QString, source);
        QFETCH(bool, yes);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, pairingsOf8);
        QFETCH(QString, groupOf8);
        QFETCH(bool, closed);
        PermissionWorld world;
        QVERIFY(world.ready());
        // For "404" and "" these read as an empty list and "missing", and the checks below still
        // expect them unchanged.
        const QStringList sourcePairings = world.pairingsOf(source);
        const QString sourceGroup = world.groupAndMode(source);

        test::RecordingPrompter prompter;
        // The recorded answer given to the confirmation: true for Yes, false for No.
        prompter.answer = yes;
        ui::TFrmCopyPower dialog(world.db(), world.registry(), {"5", "8"}, prompter);
        QVERIFY(Expose(dialog));
        QTest::keyClicks(Control<QLineEdit>(&dialog, "E_UID"), source);
        test::Click(&dialog, "S_OK");

        QCOMPARE(prompter.asked, asked);
        QCOMPARE(world.pairingsOf("8"), pairingsOf8);
        QCOMPARE(world.groupAndMode("8"), groupOf8);
        // Person 5 is both source and selected, and must come through the copy unchanged.
        QCOMPARE(world.pairingsOf(source), sourcePairings);
        QCOMPARE(world.groupAndMode(source), sourceGroup);
        // Person 6 is outside the selection and keeps terminal 10.
        QCOMPARE(world.pairingsOf("6"), QStringList{"10:0"});
        QCOMPARE(dialog.isVisible(), !closed);
        QCOMPARE(dialog.copied(), closed);
        auto* progress = Control<QProgressBar>(&dialog, "ProgressBar1");
        // After a finished copy the bar reads 2 for this two-person selection, and it stays at 0
        // otherwise.
        QCOMPARE(progress->value(), closed ? 2 : 0);
        QVERIFY(Control<QPushButton>(&dialog, "S_OK")->isEnabled());
        if (source == QStringLiteral("5") && yes)
            QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("CopyPowerDialog")));
    }

    void sourceNumberTakesTenDigitsOnly() {
        PermissionWorld world;
        QVERIFY(world.ready());
        test::RecordingPrompter prompter;
        ui::TFrmCopyPower dialog(world.db(), world.registry(), {"8"}, prompter);
        auto* field = Control<QLineEdit>(&dialog, "E_UID");
        // Letters, the dash and blanks are dropped and only the first ten digits are kept.
        QTest::keyClicks(field, QStringLiteral("12a-3 4567890123"));
        QCOMPARE(field->text(), QStringLiteral("1234567890"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("123456789"));
    }

    // The source person's pairings can be looked at, not saved; an unknown number is "Msg115".
    void sourcePairingsShownReadOnly_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("checked"); // empty: no tree shown
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("person 5") << "5" << QStringList{"  +7[Gate 7]", "  +3[Gate 3]"}
                                  << QStringList{};
        QTest::newRow("unknown") << "404" << QStringList{} << QStringList{kMsg115};
    }
    void sourcePairingsShownReadOnly() {
        QFETCH(QString, source);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, asked);
        PermissionWorld world;
        QVERIFY(world.ready());
        test::RecordingPrompter prompter;
        ui::TFrmCopyPower dialog(world.db(), world.registry(), {"8"}, prompter);
        QStringList shown;
        bool okEnabled = true;
        // Replaces the run of the nested tree dialog. The checked lines and the OK state are read
        // before the window is shown, then OK is clicked to close it.
        dialog.setDialogRunner([&](QDialog& tree) {
            shown = ShownTree(TreeOf(tree)).filter(QStringLiteral("+"));
            okEnabled = Control<QPushButton>(&tree, "S_OK")->isEnabled();
            if (Expose(tree))
                test::Click(&tree, "S_OK");
            return tree.result();
        });
        // setText rather than typed keys, since only the lookup button is under test here.
        Control<QLineEdit>(&dialog, "E_UID")->setText(source);
        test::Click(&dialog, "SpeedButton1");
        // For an unknown number the runner never runs, so shown stays empty and okEnabled keeps
        // its initial true.
        QCOMPARE(shown, checked);
        QCOMPARE(prompter.asked, asked);
        // For person 5 OK is disabled, so the pairings can be looked at but not saved.
        QCOMPARE(okEnabled, checked.isEmpty());
        // Opening the view left person 5's pairings as they were.
        QCOMPARE(world.pairingsOf("5"), (QStringList{"3:3", "7:1"}));
    }

    void englishTexts() {
        test::BuiltInLanguageGuard guard;
        const auto english =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        QVERIFY2(english.texts, qPrintable(english.error));
        // Activated before any dialog is built, so both dialogs take their texts from the English
        // file.
        app::SetActiveLanguage(english.texts);
        PermissionWorld world;
        QVERIFY(world.ready());
        test::RecordingPrompter prompter;

        ui::TFrmSetPower tree(world.db(), world.registry(), {"5"}, prompter);
        QCOMPARE(tree.windowTitle(), QStringLiteral("Set Permissions"));
        // The floor labels follow the language too: "Group 1" where Chinese shows its own label.
        QCOMPARE(ShownTree(TreeOf(tree)).mid(0, 3),
                 (QStringList{"Group 1", "  10[Gate 10]", "Group 2"}));
        QCOMPARE(Control<QPushButton>(&tree, "S_OK")->text(), QStringLiteral("&OK"));
        QCOMPARE(Control<QPushButton>(&tree, "S_Exit")->text(), QStringLiteral("&Cancel"));
        QVERIFY(test::SaveScreenshot(&tree, QStringLiteral("SetPowerDialog_English")));

        ui::TFrmCopyPower copy(world.db(), world.registry(), {"8"}, prompter);
        QCOMPARE(copy.windowTitle(), QStringLiteral("Copy Permissions"));
        QCOMPARE(Control<QLabel>(&copy, "Lbl_E_UID")->text(),
                 QStringLiteral("Copy from Personnel No.:"));
        QCOMPARE(Control<QToolButton>(&copy, "SpeedButton1")->toolTip(),
                 QStringLiteral("Show this person's permissions"));
        // The number is only filled in so the screenshot shows one; nothing is submitted, which is
        // why no prompt is recorded.
        Control<QLineEdit>(&copy, "E_UID")->setText(QStringLiteral("5"));
        QVERIFY(test::SaveScreenshot(&copy, QStringLiteral("CopyPowerDialog_English")));
        QVERIFY(prompter.asked.isEmpty());
    }
};

// Runs each private slot as a test, once per row of its _data companion where one exists.
QTEST_MAIN(TestPermissionDialogs)
#include "test_permission_dialogs.moc"
