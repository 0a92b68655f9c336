// The desktop program's main window over simulated terminals on real sockets, with a program
// folder of its own and message boxes answered by the test.
#include "LinkFixture.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/InfoPane.h"
#include "app/MainWindow.h"
#include "app/ProgramFolder.h"
#include "app/RegistryCommands.h"
#include "app/Ribbon.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/TerminalArea.h"
#include "app/TerminalListModel.h"
#include "app/TerminalRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace tavrel;

namespace {

// Upper bound for each QTRY wait on a whole batch job, which includes the failed connection
// attempt to the terminal at the closed port; 20 seconds.
constexpr int kJobTimeoutMs = 20000;
// Delay given to terminal 102's replies so that a test can click, inspect or stop while the job is
// still waiting on that terminal; at 1.5 seconds it is long enough to act in, yet well inside
// kJobTimeoutMs.
constexpr int kSlowReplyMs = 1500;

// Expected list labels, each the terminal number followed by its name in brackets, in the order
// initTestCase registers them; the fourth is the terminal whose address has no listener.
const QStringList kLabels{"1[Front]", "2[Back]", "3[Side]", "4[Ghost]"};

} // namespace

// One simulator serves every test and is started once in initTestCase. Each test opens its own
// test::Session on the shared program folder. init clears faults and counters beforehand, so no
// test's delays or initialisation counts carry over into the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // The files the program writes for the shared folder, such as the settings file and the
    // Template and Log folders, are looked up directly under this directory.
    QTemporaryDir m_home;
    QString m_folder;       // the program folder as the program names it
    QString m_ghostAddress; // where nobody answers

    // Dereferences the simulator state without a null check, so it is only called for 101, 102 and
    // 103, the serials the simulator was built with; init resets the count to 0 before each test.
    int initialisations(std::uint32_t serial) const {
        return m_sim->state(serial)->initialisations;
    }

private slots:
    // Registers four terminals in the shared folder's database once for the whole case. Only 101
    // to 103 are simulated; 104 points at a closed port and supplies the one failing terminal that
    // the batch, tree and label tests expect.
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        QList<sim::TerminalConfig> configs;
        for (std::uint32_t serial : {101U, 102U, 103U})
            configs << test::simTerminal(serial, sim::Transport::Tcp);
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        // A simulator that cannot open its sockets fails initTestCase, and with it every test in
        // the class.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The endpoints come back in the order of configs, so endpoints[0] to [2] belong to
        // serials 101 to 103 and are paired with them in the terminal table below.
        const auto endpoints = m_sim->endpoints();

        // Registered as the terminal dialog would: two on the first floor, two on the second.
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        // The connection opened here serves only this setup; it is released when initTestCase
        // returns, before any test opens a Session.
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        // The schema must exist before AddTerminal can insert into it.
        app::PrepareSchema(*opened.connection);
        if (m_ghostAddress.isEmpty())
            m_ghostAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        // The fourth field is the floor: code 0 for the first two terminals and code 1 for the
        // last two. These become tree groups 1 and 2, which is why floorTreeFilter expects
        // kLabels.mid(0, 2) for group 1 and kLabels.mid(2, 2) for group 2.
        const QList<app::TerminalInput> terminals{
            {"1", "101", "Front", 0, 0, app::kLinkModeNetwork, endpoints[0].address, 1},
            {"2", "102", "Back", 0, 0, app::kLinkModeNetwork, endpoints[1].address, 1},
            {"3", "103", "Side", 1, 0, app::kLinkModeNetwork, endpoints[2].address, 1},
            {"4", "104", "Ghost", 1, 0, app::kLinkModeNetwork, m_ghostAddress, 1}};
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::AddTerminal(*opened.connection, input);
            // A refused insert fails setup with the registry's own message rather than a bare
            // false.
            QVERIFY2(result.ok(), qPrintable(app::RegistryMessage(result)));
        }
    }
    // QtTest calls init before every test function and before every data row, so each row starts
    // from the same state.
    void init() {
        // Every start is a first start: no settings file.
        QFile::remove(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        for (std::uint32_t serial : {101U, 102U, 103U}) {
            // Clears the reply delay that stopDuringBatch and ribbonLookFollowsWhatAClickDoes put
            // on 102. The stored records are not touched here; batchCommands resets 101's records
            // itself.
            m_sim->setFaults(serial, {});
            // initialisations(101) in refusedBeforeStart and initialisations(103) in
            // stopDuringBatch compare against 0, which holds only because of this reset.
            m_sim->updateState(serial,
                               [](sim::SimTerminalState& state) { state.initialisations = 0; });
        }
    }

    void startsWithoutSettingsFile() {
        test::Session session(m_folder);
        // Any failure to open the database would reach the test as a prompter message, so an empty
        // list shows that startup went through.
        QVERIFY(session.prompter.asked.isEmpty()); // the database opened
        // The program creates these folders beside the settings file on a first start.
        QVERIFY(QFileInfo(m_home.filePath(QStringLiteral("Template"))).isDir());
        QVERIFY(QFileInfo(m_home.filePath(QStringLiteral("Log"))).isDir());
        QCOMPARE(session.window->windowTitle(), QStringLiteral("Tavrel 通讯软件 V1.69"));
        QCOMPARE(session.labels(), kLabels);
        // Nobody has been reached yet, and every terminal is a target.
        QCOMPARE(session.reachedColumn(), QStringList(4, QStringLiteral("0")));
        const auto& model = session.window->terminalArea().model();
        // Only row 0 is inspected for its check state; the other rows are covered by
        // floorTreeFilter.
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("机器编号及名称"));
        // These object names are what other code and the tests look widgets up by, so renaming any
        // of them breaks those lookups.
        for (const char* name : {"cxListView1", "cxTreeView2", "cx_info", "SP_Stop", "PB_", "SB_"})
            QVERIFY2(session.window->findChild<QWidget*>(QString::fromLatin1(name)), name);
        // The stop button is enabled only while a job runs; stopDuringBatch checks the enabled
        // state during a run.
        QVERIFY(!session.window->statusArea().stopButton()->isEnabled());
        QCOMPARE(session.window->statusArea().stopButton()->text(), QStringLiteral("停止"));
        const QTreeWidget* tree = session.window->terminalArea().floorTree();
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("所有组"));
        // The tree always shows five groups, even though the registered terminals use only floor
        // codes 0 and 1.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 5);
        QCOMPARE(tree->topLevelItem(0)->child(4)->text(0), QStringLiteral("第5组"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
    }

    // The list shows what the stored codes mean, and keeps the codes themselves for sorting
    // and for the commands that read them.
    void terminalListShowsMeanings() {
        // A separate temporary home, so that these three terminals never enter the shared registry
        // that every other test expects to hold exactly kLabels.
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        {
            auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            app::PrepareSchema(*opened.connection);
            // One terminal for each link mode, on floor codes 0, 2 and 4. Those codes are expected
            // to show as groups 1, 3 and 5, one more than the stored code.
            const QList<app::TerminalInput> terminals{
                {"1", "301", "Usb", 0, 0, app::kLinkModeUsb, {}, 1},
                {"2", "302", "Net", 2, 0, app::kLinkModeNetwork, "10.0.0.9", 1},
                {"3", "303", "Bus", 4, 0, app::kLinkModeRs485, {}, 3}};
            for (const app::TerminalInput& input : terminals) {
                const auto result = app::AddTerminal(*opened.connection, input);
                QVERIFY2(result.ok(), qPrintable(app::RegistryMessage(result)));
            }
        }
        test::Session session(folder);
        const ui::TerminalListModel& model = session.window->terminalArea().model();
        // Column 0 holds the label, so sub-item n sits in column n + 1.
        const auto cell = [&](int row, int subItem, int role) {
            return model.index(row, 1 + subItem).data(role);
        };
        const QStringList links{"USB", "TCP", "RS485 串口 COM3"};
        const QStringList bauds{"57600", "", "9600"};
        const QStringList storedLinks{"0", "1", "2"};
        const QStringList storedBauds{"5", "5", "1"};
        // Floors as the tree beside the list names them.
        const QStringList floors{"第1组", "第3组", "第5组"};
        const QStringList storedFloors{"0", "2", "4"};
        // Each row is checked in two ways: the shown text must be the meaning, while
        // StoredValueRole must still return the raw code that sorting and the commands use.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(row, app::SubItemLinkMode, Qt::DisplayRole).toString(), links[row]);
            QCOMPARE(cell(row, app::SubItemBaudrate, Qt::DisplayRole).toString(), bauds[row]);
            QCOMPARE(
                cell(row, app::SubItemLinkMode, ui::TerminalListModel::StoredValueRole).toString(),
                storedLinks[row]);
            QCOMPARE(
                cell(row, app::SubItemBaudrate, ui::TerminalListModel::StoredValueRole).toString(),
                storedBauds[row]);
            QCOMPARE(cell(row, app::SubItemFloor, Qt::DisplayRole).toString(), floors[row]);
            QCOMPARE(
                cell(row, app::SubItemFloor, ui::TerminalListModel::StoredValueRole).toString(),
                storedFloors[row]);
            // Reached or not is the mark, not a digit.
            QCOMPARE(cell(row, app::SubItemReached, Qt::DisplayRole).toString(), QString());
            // The reached state is drawn as an icon with a tooltip. Its stored code stays "0" here
            // because this session has contacted no terminal.
            QVERIFY(!cell(row, app::SubItemReached, Qt::DecorationRole).value<QIcon>().isNull());
            QCOMPARE(cell(row, app::SubItemReached, Qt::ToolTipRole).toString(),
                     QStringLiteral("连接状态：异常"));
            QCOMPARE(
                cell(row, app::SubItemReached, ui::TerminalListModel::StoredValueRole).toString(),
                QStringLiteral("0"));
        }
        // The commands still read the codes.
        QCOMPARE(model.items()[2].subItem(app::SubItemAddress), QStringLiteral("3"));
        QVERIFY(session.screenshot(QStringLiteral("terminal-list-meanings")));
    }

    // Every ribbon command and every entry of the application menu and the list's pop-up
    // carries a drawn icon (the program's own set where the desktop has no theme); ribbon
    // commands show it large above their caption.
    void everyCommandHasAnIcon() {
        // Runs on the shared folder, so the full ribbon is built over an open database.
        test::Session session(m_folder);
        // Renders the icon at 24 by 24 and accepts it once any pixel has nonzero alpha; a null
        // icon or a fully transparent one fails.
        const auto drawn = [](const QIcon& icon) {
            const QImage image = icon.pixmap(QSize(24, 24)).toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        QStringList missing;
        int commands = 0;
        // findChildren also reaches nested buttons; the group box filter below keeps only the
        // command buttons.
        for (QToolButton* button : session.window->ribbon().findChildren<QToolButton*>()) {
            // The commands sit in the ribbon's groups; the quick-access bar has its own.
            if (!qobject_cast<QGroupBox*>(button->parentWidget()))
                continue;
            ++commands;
            // A button counts as missing if any of three things fails: it has no drawn icon, its
            // icon is under 32 pixels high, or its caption is not placed under the icon.
            if (!drawn(button->icon()) || button->iconSize().height() < 32 ||
                button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
                missing << button->objectName();
        }
        // With the import and export of personnel files and the attendance reports' five.
        QCOMPARE(commands, 34);
        auto* applicationButton =
            session.window->findChild<QToolButton*>(QStringLiteral("dxRibbon1ApplicationButton"));
        // Covers both the application menu and the list's right-click menu.
        for (QMenu* menu :
             {applicationButton->menu(), session.window->terminalArea().popUpMenu()}) {
            // Separators carry no icon, so they are skipped.
            for (QAction* entry : menu->actions())
                if (!entry->isSeparator() && !drawn(entry->icon()))
                    missing << entry->objectName();
            // The menu is popped up only so the screenshot shows it, and it is hidden again so it
            // does not stay open over later steps.
            menu->popup(QPoint(0, 0));
            QVERIFY(test::SaveShot(menu, QStringLiteral("menu-") + menu->objectName()));
            menu->hide();
        }
        // Reports every object name that failed, not just the first one.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    // Each tab with the commands wired so far enabled and the later ones shown but disabled.
    void ribbonTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // On the terminal tab every command is enabled with the list idle, so the disabled list is
        // empty.
        QTest::newRow("terminals")
            << 0 << "考勤机管理"
            << QStringList{"S_AddC",   "S_ModifyC", "S_DelC",     "S_SyncTime",   "S_Init",
                           "S_Set",    "S_SetRing", "S_SetGroup", "S_ReadNewRec", "S_ReadRec",
                           "S_DelRec", "S_Backup",  "S_Restore"}
            << QStringList{};
        // Monitoring is off: its end button is the one down.
        QTest::newRow("realtime") << 1 << "实时监控" << QStringList{"S_Start"}
                                  << QStringList{"S_End"};
        QTest::newRow("personnel")
            << 2 << "人员管理"
            << QStringList{"S_DownFP", "S_UpFP", "S_DelU2", "S_SearchU", "S_AddU"}
            << QStringList{"S_ModifyU", "S_DelU", "S_Move"}; // they wait for a selection
        // Export waits for a query that lists rows.
        QTest::newRow("records") << 3 << "记录管理" << QStringList{"S_Search"}
                                 << QStringList{"S_Export"};
    }
    void ribbonTabs() {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        test::Session session(m_folder);
        QTabBar* tabs = session.window->ribbon().tabs();
        QCOMPARE(tabs->tabText(tab), caption);
        // Switching tabs is what makes that tab's buttons visible, which both loops below require
        // in addition to the enabled state.
        tabs->setCurrentIndex(tab);
        for (const QString& name : enabled) {
            QToolButton* button = session.window->ribbon().button(name);
            QVERIFY2(button && button->isEnabled() && button->isVisible(), qPrintable(name));
        }
        for (const QString& name : disabled) {
            QToolButton* button = session.window->ribbon().button(name);
            QVERIFY2(button && !button->isEnabled() && button->isVisible(), qPrintable(name));
        }
        // The data tag names the screenshot, giving one image per tab.
        QVERIFY(session.screenshot(QString::fromLatin1(QTest::currentDataTag())));
    }

    void batchCommands_data() {
        QTest::addColumn<QString>("command");
        // The button preselected in the confirmation message. The initialise and clear rows
        // default to cancel, while sync and read default to ok.
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("endText");
        // Data functions run after initTestCase, so m_ghostAddress is already set when this line
        // is built.
        const QString ghost =
            kLabels[3] +
            QStringLiteral("连接不到机器（请检查地址 %1、网线和终端电源）").arg(m_ghostAddress);
        QTest::newRow("sync time")
            << "S_SyncTime"
            << "ok"
            << QStringList{"同步考勤机时间...", "1[Front]同步时间成功", "2[Back]同步时间成功",
                           "3[Side]同步时间成功", ghost}
            << "同步考勤机完成";
        QTest::newRow("initialise") << "S_Init"
                                    << "cancel"
                                    << QStringList{"初始化考勤机...", "1[Front]初始化成功",
                                                   "2[Back]初始化成功", "3[Side]初始化成功", ghost}
                                    << "初始化考勤机完成";
        // Only 101 holds records, the three that batchCommands seeds, so it reports 3 read out of
        // 3 while 102 and 103 report no new records.
        QTest::newRow("read new records")
            << "S_ReadNewRec"
            << "ok" << QStringList{"1[Front]读取考勤记录...",
                                   "1[Front]读取考勤记录完成，记录总数：3 ，读取成功：3 ",
                                   "2[Back]读取考勤记录...",
                                   "2[Back]没有新记录",
                                   "3[Side]读取考勤记录...",
                                   "3[Side]没有新记录",
                                   "4[Ghost]读取考勤记录...",
                                   ghost}
            << "读取考勤记录完成";
        QTest::newRow("clear records")
            << "S_DelRec"
            << "cancel"
            << QStringList{"清除考勤记录...", "1[Front]清除考勤记录成功", "2[Back]清除考勤记录成功",
                           "3[Side]清除考勤记录成功", ghost}
            << "清除考勤记录完成";
    }
    void batchCommands() {
        QFETCH(QString, command);
        QFETCH(QString, defaultButton);
        QFETCH(QStringList, lines);
        QFETCH(QString, endText);
        // 101's records are replaced on each row with three records at 08:00, 08:01 and 08:02 UTC,
        // ids 200 to 202. This keeps the read-new row at exactly 3 even after an earlier row has
        // cleared or read them.
        m_sim->updateState(101, [](sim::SimTerminalState& state) {
            state.records.clear();
            for (int i = 0; i < 3; ++i)
                sim::AddRecord(state, std::uint64_t(200 + i),
                               QDateTime(QDate(2026, 3, 5), QTime(8, i), Qt::UTC));
        });
        test::Session session(m_folder);
        // A snapshot of the idle enabled set, compared again once the job is done.
        const QStringList idle = session.enabledCommands();
        QTest::mouseClick(session.window->ribbon().button(command), Qt::LeftButton);
        // Exactly one question is asked. It carries the default button and all four checked labels
        // joined with CRLF, which shows that every terminal was a target.
        QCOMPARE(session.prompter.asked,
                 QStringList{QStringLiteral("confirm:%1:本操作将处理所有选择的机器：\r\n%2\r\n"
                                            "确定要继续吗？")
                                 .arg(defaultButton, kLabels.join(QStringLiteral("\r\n")))});
        // The job runs on the engine thread: the window is locked until it ends. (A quick job may
        // be over already; the window learns it only from its event loop, which has not run.)
        QVERIFY(session.window->operationBusy() || session.ribbonLocked());
        // The ghost is counted.
        QTRY_COMPARE_WITH_TIMEOUT(session.window->statusArea().text(),
                                  endText + QStringLiteral("，其中 1 台终端失败（共 4 台）"),
                                  kJobTimeoutMs);
        // The status text can show the end result before the busy flag drops, so this waits again.
        QTRY_VERIFY(!session.window->operationBusy());
        QCOMPARE(session.paneLines(), lines);
        // The three simulated terminals are marked reached, while 104 at the closed port stays at
        // 0.
        QCOMPARE(session.reachedColumn(), (QStringList{"1", "1", "1", "0"}));
        QCOMPARE(session.enabledCommands(), idle);
        QVERIFY(!session.ribbonLocked());
        QVERIFY(session.window->terminalArea().list()->isEnabled());
        // Both the list and the tree come back enabled after the job, having been locked while it
        // ran.
        QVERIFY(session.window->terminalArea().floorTree()->isEnabled());
        QVERIFY(!session.window->statusArea().stopButton()->isEnabled());
        QVERIFY(session.screenshot(QStringLiteral("after-") + command));
    }

    // A double click opens the door of that terminal alone, without a question.
    void doubleClickOpensTheDoor() {
        // Read before the session starts, because the count persists in the simulator across
        // tests.
        const int before = m_sim->state(103)->doorOpenings;
        test::Session session(m_folder);
        QTreeView* list = session.window->terminalArea().list();
        // Row 2 is the third terminal, 103 Side, the one whose door count is checked below.
        const QRect row = list->visualRect(list->model()->index(2, 0));
        // A view takes a double click only on the row the press before it hit.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // The door command runs as a job like the batches, so the results are read only once it
        // has ended.
        QTRY_VERIFY(!session.window->operationBusy());
        QTRY_COMPARE(session.paneLines(), QStringList{"3[Side]软件开门成功"});
        QVERIFY(session.prompter.asked.isEmpty());
        QCOMPARE(m_sim->state(103)->doorOpenings, before + 1);
        // Only the double-clicked terminal is contacted and marked as reached.
        QCOMPARE(session.reachedColumn(), (QStringList{"0", "0", "1", "0"}));
    }

    // Nothing starts without a checked terminal or after Cancel.
    void refusedBeforeStart_data() {
        QTest::addColumn<bool>("uncheckAll");
        QTest::addColumn<QString>("asked");
        // With nothing checked, the notice comes instead of any confirmation question.
        QTest::newRow("nothing checked") << true << "notice:尚未选择考勤机！";
        QTest::newRow("cancelled") << false
                                   << "confirm:cancel:本操作将处理所有选择的机器：\r\n1[Front]\r\n"
                                      "2[Back]\r\n3[Side]\r\n4[Ghost]\r\n确定要继续吗？";
    }
    void refusedBeforeStart() {
        QFETCH(bool, uncheckAll);
        QFETCH(QString, asked);
        test::Session session(m_folder);
        // Declines the confirmation in the cancelled row; in the other row no question is reached
        // at all.
        session.prompter.answer = false;
        if (uncheckAll)
            session.window->terminalArea().model().setAllChecked(false);
        QTest::mouseClick(session.button("S_Init"), Qt::LeftButton);
        QCOMPARE(session.prompter.asked, QStringList{asked});
        QVERIFY(!session.window->operationBusy());
        QVERIFY(session.paneLines().isEmpty());
        QCOMPARE(session.reachedColumn(), QStringList(4, QStringLiteral("0")));
        // Zero initialisations show that no request reached even the first terminal.
        QCOMPARE(initialisations(101), 0);
    }

    // A stop while the second terminal is awaited ends the wait, with no failure line for it
    // and no reached mark, since it never answered; the third is left alone.
    void stopDuringBatch() {
        // Delays only 102: 101 finishes at once, and the job then waits on 102 long enough for the
        // stop click.
        sim::FaultPlan slow;
        slow.delayMs = kSlowReplyMs;
        m_sim->setFaults(102, slow);
        test::Session session(m_folder);
        QPushButton* stop = session.window->statusArea().stopButton();
        const QStringList idle = session.enabledCommands();
        // S_DelU waits for a personnel selection, so it starts out disabled.
        QToolButton* later = session.button("S_DelU");
        QVERIFY(!later->isEnabled());
        QTest::mouseClick(session.button("S_Init"), Qt::LeftButton);
        // Waiting for 101's success line means the job is past its first terminal and waiting on
        // 102 before the checks run.
        QTRY_VERIFY(session.paneLines().contains(QStringLiteral("1[Front]初始化成功")));
        QVERIFY(stop->isEnabled());
        QVERIFY(session.ribbonLocked());
        QVERIFY(!session.window->terminalArea().list()->isEnabled());
        // A command that its area enables meanwhile (a selection changed) waits for the end.
        later->setEnabled(true);
        QVERIFY(!later->isEnabled());
        QVERIFY(session.screenshot(QStringLiteral("running")));
        QTest::mouseClick(stop, Qt::LeftButton);
        // Stopping asks for confirmation first, and the ok button is preselected.
        QCOMPARE(session.prompter.asked.last(),
                 QStringLiteral("confirm:ok:确定要结束当前的操作吗？"));
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kJobTimeoutMs);
        QTRY_COMPARE(session.window->statusArea().text(), QStringLiteral("结束当前操作"));
        // No line appears for 102, which never answered, or for 103, which was never started.
        QCOMPARE(session.paneLines(),
                 (QStringList{"初始化考勤机...", "1[Front]初始化成功", "结束当前操作"}));
        QCOMPARE(session.reachedColumn(), (QStringList{"1", "0", "0", "0"}));
        QCOMPARE(initialisations(103), 0);
        QVERIFY(!stop->isEnabled());
        // The enable requested during the run takes effect once the run ends; it is undone so the
        // comparison with idle holds.
        QVERIFY(later->isEnabled());
        later->setEnabled(false);
        QCOMPARE(session.enabledCommands(), idle);
    }

    // While any command runs, every ribbon command looks as disabled as a click finds it and
    // the status bar's progress bar shows the run, counted or not; afterwards the working
    // commands look enabled again, the others stay disabled and the bar shows no run.
    void ribbonLookFollowsWhatAClickDoes_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("batch") << QStringLiteral("S_Init");
        QTest::newRow("selected terminal") << QStringLiteral("S_OpenDoor");
    }
    // Terminal 102 is slowed again here, so the batch and the double click on row 1, which is 102,
    // both stay running while the looks are checked.
    void ribbonLookFollowsWhatAClickDoes() {
        QFETCH(QString, command);
        sim::FaultPlan slow;
        slow.delayMs = kSlowReplyMs;
        m_sim->setFaults(102, slow);
        test::Session session(m_folder);
        // LooksEnabled and Drawn inspect how the buttons are rendered, so they need the window on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
        const QStringList names{"S_AddC", "S_SyncTime", "S_Init",   "S_ReadRec",
                                "S_Set",  "S_SetRing",  "S_Backup", "S_Restore"};
        const QSet<QString> working{"S_AddC", "S_SyncTime", "S_Init",   "S_ReadRec",
                                    "S_Set",  "S_SetRing",  "S_Backup", "S_Restore"};
        const auto looks = [&] {
            QMap<QString, bool> shown;
            for (const QString& name : names)
                shown[name] =
                    test::LooksEnabled(session.window.get(), session.window->ribbon().button(name));
            return shown;
        };
        // When idle, each name is expected to look enabled exactly when it belongs to working.
        QMap<QString, bool> idle;
        for (const QString& name : names)
            idle[name] = working.contains(name);
        QCOMPARE(looks(), idle);
        // The disabled look is one look: a run changes nothing about a command that was
        // disabled before it, and a working command looks during the run as it does when it is
        // disabled by itself.
        const auto drawn = [&](const QString& name) {
            return test::Drawn(session.window.get(), session.window->ribbon().button(name));
        };
        // Images taken while idle, used as the reference for commands that were not working before
        // the run.
        QMap<QString, QImage> before;
        for (const QString& name : names)
            before[name] = drawn(name);
        const QProgressBar* progress = session.window->statusArea().progressBar();
        QVERIFY(!progress->isVisible());

        // S_Init starts a batch over every checked terminal. The other row double-clicks row 1,
        // which runs one terminal's door command.
        if (command == QStringLiteral("S_Init")) {
            QTest::mouseClick(session.button("S_Init"), Qt::LeftButton);
        } else {
            QTreeView* list = session.window->terminalArea().list();
            const QRect row = list->visualRect(list->model()->index(1, 0));
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        }
        // Checked right after the click, while 102's delay still holds the job open.
        QVERIFY(session.window->operationBusy());
        // Lets the window handle the start of the job so that the locked look is applied before
        // looks() is read.
        QCoreApplication::processEvents();
        QMap<QString, bool> running;
        for (const QString& name : names)
            running[name] = false;
        QCOMPARE(looks(), running);
        // Counted by terminals, or moving without a count (maximum 0) when nothing is counted.
        QVERIFY(progress->isVisible());
        // A batch counts its four terminals (kLabels.size()). A single-terminal command sets the
        // maximum to 0, which gives the moving bar with no count.
        QTRY_COMPARE(progress->maximum(), command == QStringLiteral("S_Init") ? kLabels.size() : 0);
        // Once the job has reported its start.
        QTRY_VERIFY(session.window->statusArea().stopButton()->isEnabled() ||
                    command != QStringLiteral("S_Init"));
        QMap<QString, QImage> during;
        for (const QString& name : names) {
            during[name] = drawn(name);
            if (!working.contains(name))
                QVERIFY2(during[name] == before[name], qPrintable(name));
        }
        // The list's pop-up offers no terminal command either while the run lasts.
        QTreeView* list = session.window->terminalArea().list();
        QMenu* popUp = session.window->terminalArea().popUpMenu();
        // Makes row 0 current and emits the list's context-menu signal at (5, 5), as a right click
        // would. It then collects which of the four terminal actions are enabled and hides the
        // menu.
        const auto popUpOffers = [&] {
            list->setCurrentIndex(list->model()->index(0, 0));
            QMetaObject::invokeMethod(list, "customContextMenuRequested",
                                      Q_ARG(QPoint, QPoint(5, 5)));
            QStringList offered;
            for (const char* name : {"S_UnitInfo", "S_OpenDoor", "S_Message", "S_ClearMG"})
                if (popUp->findChild<QAction*>(QString::fromLatin1(name))->isEnabled())
                    offered << QString::fromLatin1(name);
            popUp->hide();
            return offered;
        };
        QCOMPARE(popUpOffers(), QStringList{});
        // A click now starts nothing.
        const qsizetype lines = session.paneLines().size();
        // This click lands while the job is still running and must start nothing.
        QTest::mouseClick(session.button("S_SyncTime"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kJobTimeoutMs);
        QTRY_COMPARE(looks(), idle);
        QVERIFY(!session.paneLines().mid(lines).contains(QStringLiteral("同步考勤机时间...")));
        QVERIFY(!progress->isVisible());
        QCOMPARE(popUpOffers(),
                 (QStringList{"S_UnitInfo", "S_OpenDoor", "S_Message", "S_ClearMG"}));
        // Once idle, each working command is disabled by hand and must render exactly as it did
        // during the run. This shows there is only one disabled look.
        for (const QString& name : working) {
            QToolButton* button = session.window->ribbon().button(name);
            button->setEnabled(false);
            QVERIFY2(drawn(name) == during[name], qPrintable(name));
            button->setEnabled(true);
        }
    }

    void floorTreeFilter_data() {
        // Node n from 1 to 5 is the group for floor code n - 1, so node 5, floor code 4, holds
        // none of the registered terminals.
        QTest::addColumn<int>("node"); // 0 the root, 1..5 the groups
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("all groups") << 0 << kLabels;
        QTest::newRow("group 1") << 1 << kLabels.mid(0, 2);
        QTest::newRow("group 2") << 2 << kLabels.mid(2, 2);
        QTest::newRow("group 5") << 5 << QStringList{};
    }
    void floorTreeFilter() {
        QFETCH(int, node);
        QFETCH(QStringList, labels);
        test::Session session(m_folder);
        QTreeWidget* tree = session.window->terminalArea().floorTree();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        // Groups are the root's children, so node n is child n - 1.
        QTreeWidgetItem* item = node == 0 ? root : root->child(node - 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
        QCOMPARE(session.labels(), labels);
        // A rebuilt list shows its terminals checked and reached.
        QCOMPARE(session.reachedColumn(), QStringList(labels.size(), QStringLiteral("1")));
        for (const app::TerminalItem& terminal : session.window->terminalArea().model().items())
            QVERIFY(terminal.checked);
        if (node == 2)
            QVERIFY(session.screenshot(QStringLiteral("group-2")));
    }

    // Add, change and delete through the terminal dialog, filled in by the test.
    void registryCommands() {
        // The registry edits persist in the shared database, so this test finishes with the
        // registry back at the four terminals in kLabels.
        test::Session session(m_folder);
        ui::RegistryCommands* registry = session.window->registryCommands();
        QVERIFY(registry);
        QString newName; // empty: keep what the dialog proposes
        // Replaces showing the dialog. The runner sets the name only when newName is set, clicks
        // OK, and returns the dialog's result as the outcome.
        registry->setDialogRunner([&newName](QDialog& dialog) {
            if (!newName.isEmpty())
                dialog.findChild<QLineEdit*>(QStringLiteral("E_Name"))->setText(newName);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("S_OK")),
                              Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(session.button("S_AddC"), Qt::LeftButton);
        // The new terminal takes number 5 and the proposed name 5.
        QCOMPARE(session.labels(), kLabels + QStringList{"5[5]"});

        QTest::mouseClick(session.button("S_ModifyC"), Qt::LeftButton);
        // All five terminals are still checked, so the change is refused with a notice asking for
        // a single selection.
        QCOMPARE(session.prompter.asked, QStringList{"notice:请只选择一个考勤机！"});
        auto& model = session.window->terminalArea().model();
        model.setAllChecked(false);
        // Row 4 is the terminal just added, now the only one checked.
        model.setData(model.index(4, 0), Qt::Checked, Qt::CheckStateRole);
        newName = QStringLiteral("Gate");
        QTest::mouseClick(session.button("S_ModifyC"), Qt::LeftButton);
        QCOMPARE(session.labels().last(), QStringLiteral("5[Gate]"));
        QVERIFY(session.screenshot(QStringLiteral("registry")));

        // The delete acts on the checked terminals, which is only Gate at this point.
        QTest::mouseClick(session.button("S_DelC"), Qt::LeftButton);
        QCOMPARE(
            session.prompter.asked.last(),
            QStringLiteral("confirm:ok:本操作将处理所有选择的机器：\r\n5[Gate]\r\n确定要继续吗？"));
        QCOMPARE(session.labels(), kLabels);
        // The registry itself lost it, not only the list.
        test::Session restarted(m_folder);
        QCOMPARE(restarted.labels(), kLabels);
    }

    void exitConfirmation_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void exitConfirmation() {
        QFETCH(bool, answer);
        test::Session session(m_folder);
        // The size is set first so that the saved settings can be checked for 900 by 700.
        session.window->resize(900, 700);
        session.prompter.answer = answer;
        // close() returns the prompter's answer: false keeps the window open and true lets it
        // close.
        QCOMPARE(session.window->close(), answer);
        QCOMPARE(session.prompter.asked,
                 QStringList{QStringLiteral("confirm:ok:确定要退出通讯软件吗？")});
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        // The settings file is written only when the exit is confirmed, since init removed any
        // earlier one.
        QCOMPARE(settings.exists(), answer);
        if (answer) {
            QVERIFY(settings.open(QIODevice::ReadOnly));
            const QByteArray text = settings.readAll();
            QVERIFY2(text.contains("FormWidth=900") && text.contains("FormHeight=700"),
                     text.constData());
            QVERIFY2(text.contains("ViewAlign=alTop"), text.constData());
        }
    }

    // The application menu's database entry of a window built as the program builds it: the
    // connection dialog comes up and closes without a change, with or without a database. It is
    // the administrator's way out when the stored database does not open.
    void databaseMenuEntryOpensTheDialog_data() {
        QTest::addColumn<bool>("databaseOpens");
        QTest::newRow("database opened") << true;
        QTest::newRow("database not opened") << false;
    }
    void databaseMenuEntryOpensTheDialog() {
        QFETCH(bool, databaseOpens);
        // A PostgreSQL connection to the closed port, so the database cannot open in the second
        // row.
        const QString broken =
            QStringLiteral("postgresql://tavrel@127.0.0.1:%1/tavrel").arg(test::closedPort());
        // Stores the broken connection in the shared folder's settings before the session reads
        // them.
        if (!databaseOpens)
            QVERIFY(app::SaveDBConnection(m_folder, broken));
        // Empty when no settings file exists; in the second row it holds the broken connection
        // just saved.
        const QByteArray settingsBefore = [&] {
            QFile file(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        test::Session session(m_folder);
        // The registry commands exist only when the database opened.
        QCOMPARE(session.window->registryCommands() != nullptr, databaseOpens);
        // Drops the messages from startup, such as the failure to open the database, so the check
        // below sees only what the menu entry caused.
        session.prompter.asked.clear();

        auto* applicationButton =
            session.window->findChild<QToolButton*>(QStringLiteral("dxRibbon1ApplicationButton"));
        QVERIFY(applicationButton);
        QStringList shown;
        // Polls every 20 ms. First it clicks the database entry in the application menu, then it
        // records and rejects whichever modal dialog comes up.
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, this, [&] {
            // If the entry is missing or disabled the menu is closed, so no dialog appears and the
            // QTRY below fails on its timeout.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QAction* entry = menu->findChild<QAction*>(QStringLiteral("S_DB"));
                if (!entry || !entry->isEnabled()) {
                    menu->close();
                    return;
                }
                // Clicked outside this handler: the dialog's own loop must see the timer again.
                const QPoint centre = menu->actionGeometry(entry).center();
                QMetaObject::invokeMethod(
                    menu, [menu, centre] { QTest::mouseClick(menu, Qt::LeftButton, {}, centre); },
                    Qt::QueuedConnection);
                return;
            }
            // Rejects the dialog, which is the cancel path checked below.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown << dialog->objectName();
                dialog->reject();
            }
        });
        driver.start();
        QTest::mouseClick(applicationButton, Qt::LeftButton);
        // Exactly one dialog opened, and it was the connection dialog.
        QTRY_COMPARE(shown, QStringList{QStringLiteral("FrmDBLink")});
        driver.stop();
        // Cancelled: nothing asked, nothing stored, the window goes on.
        QVERIFY(session.prompter.asked.isEmpty());
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        // Comparing the raw file contents shows that cancelling stored nothing.
        QCOMPARE(settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray(),
                 settingsBefore);
        QVERIFY(session.window->isVisible());
        // init also removes this file, but removing it here keeps the broken connection from
        // outliving this row.
        QFile::remove(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
    }
};

// Creates the application object and runs every private slot in order, with init before each row.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
