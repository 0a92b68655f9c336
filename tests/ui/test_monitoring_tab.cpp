// The real-time monitoring tab of the main window over simulated terminals on real sockets
// that make a record every second, with a program folder (and SQLite file) of its own.
#include "ConfiguredSimulator.h"
#include "DialogFixture.h"
#include "LinkFixture.h"
#include "SimConfig.h"
#include "SimRecords.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/DatabaseConnection.h"
#include "app/ProgramFolder.h"
#include "app/QuickAccessBar.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/TerminalArea.h"
#include "app/TerminalRegistry.h"
#include "app/WorkAreas.h"
#include "fleet/FleetDock.h"
#include "monitoring/MonitorGridModel.h"
#include "monitoring/MonitoringWorkArea.h"
#include "terminal/UnitInfoCommand.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tavrel;
using ui::MonitorGridModel;

namespace {

// The tests poll far sooner than the window does, and wait for what a pass brings rather
// than for the interval; a pass on a loaded machine ends well within kPassTimeoutMs.
constexpr int kQuickPollMs = 100;
constexpr int kPassTimeoutMs = 30000;
// Long enough for several quick ticks: a poll that should not come would come by then.
constexpr int kNoPollMs = 10 * kQuickPollMs;
// Holds the next poll off for the rest of a test that checks the grid between passes.
constexpr int kHoldPollsMs = 3600 * 1000;
constexpr int kSlowReplyMs = 1500;
// A terminal that keeps a pass waiting until the stop button ends the wait.
constexpr int kStalledReplyMs = kPassTimeoutMs;
// More records than one block of a download brings.
constexpr int kSeveralBlocks = 70;
// Closing while a pass waits for a slow terminal ends the pass at its next check.
constexpr int kCloseLimitMs = 4 * kSlowReplyMs;
const QString kOtherOperation = QStringLiteral("正在执行其他操作，本次定时下载被忽略！");

// "Gate" makes a record every second, alternately for a known person and a stranger; "Quiet"
// has nothing new.
const char kTerminals[] = R"({"terminals": [
    {"serial": 201, "model": "MK700",
     "records": {"users": [1001, 1002], "everySeconds": 1}},
    {"serial": 202, "model": "MK700"}]})";

} // namespace

class TestMonitoringTab : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QString m_folder;
    std::unique_ptr<app::DatabaseConnection> m_db;

    qint64 storedRecords() const {
        QSqlQuery query(m_db->database());
        return query.exec(QStringLiteral("Select count(*) from Checkinout")) && query.next()
                   ? query.value(0).toLongLong()
                   : -1;
    }

    static ui::MonitoringWorkArea& area(const test::Session& session) {
        return session.window->monitoringArea();
    }
    // Starts monitoring with quick polls; true once a pass runs (the stop button is enabled).
    static bool startPass(test::Session& session) {
        area(session).setPollInterval(kQuickPollMs);
        const QPushButton* stop = session.window->statusArea().stopButton();
        return startMonitoring(session) &&
               QTest::qWaitFor([stop] { return stop->isEnabled(); }, kPassTimeoutMs);
    }
    static QString field(const test::Session& session, const char* name) {
        return area(session).field(QString::fromLatin1(name))->text();
    }
    // Shows the tab and clicks S_Start; true once monitoring is on.
    static bool startMonitoring(test::Session& session) {
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::RealTimeTab);
        QTest::mouseClick(session.button("S_Start"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return area(session).monitoring(); });
    }
    static QStringList column(const test::Session& session, int column) {
        QStringList values;
        const MonitorGridModel& model = area(session).model();
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, column).data().toString();
        return values;
    }
    static qsizetype newRecordsOf(const sim::Simulator& simulator, std::uint32_t serial) {
        const auto state = simulator.state(serial);
        return state ? std::count_if(state->records.cbegin(), state->records.cend(),
                                     [](const sim::SimRecord& record) { return record.isNew; })
                     : 0;
    }
    static QStringList rowsOf(const ui::FleetDock& dock) {
        QStringList rows;
        for (int row = 0; row < dock.model().rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < dock.model().columnCount(); ++column)
                cells << dock.model().item(row, column)->text();
            rows << cells.join(u'|');
        }
        return rows;
    }
    void slowQuietTerminal(bool slow) {
        sim::FaultPlan faults;
        faults.delayMs = slow ? kSlowReplyMs : 0;
        m_sim->setFaults(202, faults);
    }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        QVERIFY(test::CopyEnglishInto(m_folder));
        QString error;
        m_sim = test::StartConfiguredSimulator(kTerminals, &error);
        QVERIFY2(m_sim, qPrintable(error));
        const auto endpoints = m_sim->endpoints();

        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        m_db = std::move(opened.connection);
        app::PrepareSchema(*m_db);
        QSqlQuery query(m_db->database());
        QVERIFY(query.exec(
            QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(1,'Sales',0)")));
        QVERIFY(query.exec(QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                          "values('1001','Alice',1,'Clerk')")));
        const QList<app::TerminalInput> terminals{
            {"1", "201", "Gate", 0, 0, app::kLinkModeNetwork, endpoints[0].address, 1},
            {"2", "202", "Quiet", 0, 0, app::kLinkModeNetwork, endpoints[1].address, 1},
            {"3", "203", "Ghost", 0, 0, app::kLinkModeNetwork,
             QStringLiteral("127.0.0.1:%1").arg(test::closedPort()), 1}};
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::AddTerminal(*m_db, input);
            QVERIFY2(result.ok(), qPrintable(app::RegistryMessage(result)));
        }
    }
    void init() {
        QFile::remove(m_folder + QStringLiteral("RIRuzuz.dat"));
        slowQuietTerminal(false);
    }

    // Two polls bring the records made meanwhile into the grid, sorted by time, with their
    // persons and terminals; the counters follow the records' statuses as numbers the program
    // holds (a field changed by hand does not change them); the unreachable terminal and the
    // one without new records write nothing.
    void twoPollsFillGridAndCounters() {
        const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
        m_sim->updateState(201, [&](sim::SimTerminalState& state) {
            QVERIFY(sim::AddRecord(state, 1001, past, 1));
            QVERIFY(sim::AddRecord(state, 1001, past.addSecs(1), 3));
        });
        // The terminal has made a record of its own as well, for the first poll to bring.
        QTRY_VERIFY_WITH_TIMEOUT(newRecordsOf(*m_sim, 201) > 2, kPassTimeoutMs);
        const qint64 before = storedRecords();
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        int arrived = 0;
        connect(&monitoring, &ui::MonitoringWorkArea::recordArrived, this,
                [&](const monitoring::MonitorRow&, int) { ++arrived; });
        int rowsAfterFirstPoll = -1;
        int passes = 0;
        bool settled = false;
        connect(&monitoring, &ui::MonitoringWorkArea::passEnded, this, [&] {
            if (++passes == 1) {
                rowsAfterFirstPoll = monitoring.model().rowCount();
                monitoring.field(QStringLiteral("E_IN"))->setText(QStringLiteral("100"));
            } else if (!settled && monitoring.model().rowCount() > rowsAfterFirstPoll) {
                // The next tick was timed as the pass ended: time it again, out of reach.
                monitoring.setPollInterval(kHoldPollsMs);
                settled = true;
            }
        });

        QVERIFY(startMonitoring(session));
        QCOMPARE(session.window->workAreas().currentWidget(), monitoring.grid());
        QVERIFY(session.button("S_Start")->isChecked() && !session.button("S_Start")->isEnabled());
        QVERIFY(!session.button("S_End")->isChecked() && session.button("S_End")->isEnabled());
        QVERIFY(!field(session, "E_Start").isEmpty());
        QCOMPARE(field(session, "E_End"), QString());
        QCOMPARE(field(session, "E_UserCount"), QStringLiteral("1"));
        for (const char* counter : {"E_IN", "E_Out", "E_Other"})
            QCOMPARE(field(session, counter), QStringLiteral("0"));
        QVERIFY(monitoring.pollTimer().isActive());
        QCOMPARE(monitoring.pollTimer().interval(), 5000);
        monitoring.setPollInterval(kQuickPollMs);

        // Polls go on until one brings a record the terminal made after the first; then
        // none follows, so that the grid, the counters and the database are compared at rest.
        QTRY_VERIFY_WITH_TIMEOUT(settled, kPassTimeoutMs);
        // Quiet: neither the terminal without new records nor the unreachable one writes a line.
        QCOMPARE(session.paneLines(), QStringList());
        QCOMPARE(session.reachedColumn(), (QStringList{"1", "1", "0"}));
        const int rows = monitoring.model().rowCount();
        QVERIFY2(rowsAfterFirstPoll > 2 && rows > rowsAfterFirstPoll,
                 qPrintable(QStringLiteral("%1 then %2 rows").arg(rowsAfterFirstPoll).arg(rows)));
        QCOMPARE(storedRecords() - before, qint64(rows));
        QCOMPARE(arrived, rows);
        QCOMPARE(field(session, "E_Out"), QStringLiteral("1"));
        QCOMPARE(field(session, "E_Other"), QStringLiteral("1"));
        QCOMPARE(field(session, "E_IN"), QString::number(rows - 2));

        const QStringList times = column(session, MonitorGridModel::UdateColumn);
        QStringList sorted = times;
        sorted.sort();
        QCOMPARE(times, sorted);
        QCOMPARE(times.first(), past.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QStringList ids = column(session, MonitorGridModel::UcodeColumn);
        QVERIFY(ids.contains(QStringLiteral("1002")));
        const QStringList names = column(session, MonitorGridModel::UnameColumn);
        const QStringList departments = column(session, MonitorGridModel::UdeptColumn);
        for (int row = 0; row < rows; ++row) {
            const bool known = ids[row] == QStringLiteral("1001");
            QCOMPARE(names[row], known ? QStringLiteral("Alice") : QString());
            QCOMPARE(departments[row], known ? QStringLiteral("Sales") : QString());
        }
        QCOMPARE(column(session, MonitorGridModel::SensorNameColumn),
                 QStringList(rows, QStringLiteral("Gate")));
        QCOMPARE(column(session, MonitorGridModel::SensorNumberColumn),
                 QStringList(rows, QStringLiteral("201")));
        QVERIFY(monitoring.grid()->isColumnHidden(MonitorGridModel::AttFlagColumn));

        // The terminal that does not answer is counted.
        QCOMPARE(session.window->statusArea().text(),
                 QStringLiteral("读取考勤记录完成，其中 1 台终端失败（共 3 台）"));
        QVERIFY(session.screenshot(QStringLiteral("monitoring-chinese")));

        test::BuiltInLanguageGuard builtIn;
        session.window->changeLanguage(QStringLiteral("English"));
        QCOMPARE(monitoring.model().headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("No."));
        // The rows listed before name their verify mode in the new language too.
        QCOMPARE(column(session, MonitorGridModel::AttFlagNameColumn),
                 QStringList(rows, QStringLiteral("Fingerprint 1")));
        QCOMPARE(session.button("S_Start")->text().simplified(),
                 QStringLiteral("Start Monitoring"));
        QLineEdit* signIns = monitoring.field(QStringLiteral("E_IN"));
        QStringList captions;
        for (const QLabel* label : signIns->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == signIns)
                captions << label->text();
        QCOMPARE(captions, QStringList{QStringLiteral("Sign-Ins")});
        // The ribbon's groups grow to the new captions through a chain of layout requests.
        QTest::qWait(50);
        QVERIFY(session.screenshot(QStringLiteral("monitoring-english")));
    }

    // Ending monitoring, by its button or by leaving its tab, stops the polls: the end time is
    // shown, the start button is the one to press again, and the records the terminal goes on
    // making stay there; coming back to the tab does not start it again. Starting again resets
    // the start time and the counters, not the grid.
    void endingStopsPolling_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("S_End") << true;
        QTest::newRow("another tab") << false;
    }
    void endingStopsPolling() {
        QFETCH(bool, byButton);
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        monitoring.setPollInterval(kQuickPollMs);
        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QVERIFY(startMonitoring(session));
        // The terminal makes a record a second; polls go on until one has brought some.
        QTRY_VERIFY_WITH_TIMEOUT(monitoring.model().rowCount() > 0, kPassTimeoutMs);
        // Ended between two passes, as a click finds it (the ribbon is locked during a pass).
        QVERIFY(passes.wait(kPassTimeoutMs));
        monitoring.setPollInterval(kHoldPollsMs);
        const int rows = monitoring.model().rowCount();
        QTabBar* tabs = session.window->ribbon().tabs();
        if (byButton)
            QTest::mouseClick(session.button("S_End"), Qt::LeftButton);
        else
            tabs->setCurrentIndex(ui::Ribbon::RecordsTab);
        QVERIFY(!monitoring.monitoring());
        QVERIFY(!monitoring.pollTimer().isActive());
        QVERIFY(!field(session, "E_End").isEmpty());
        QVERIFY(session.button("S_End")->isChecked() && !session.button("S_End")->isEnabled());
        QVERIFY(!session.button("S_Start")->isChecked() && session.button("S_Start")->isEnabled());
        // A poll wrongly timed again would now come at once; none does.
        monitoring.setPollInterval(kQuickPollMs);
        tabs->setCurrentIndex(ui::Ribbon::RealTimeTab);
        const qsizetype passesWhenEnded = passes.size();
        QVERIFY(!passes.wait(kNoPollMs));
        QCOMPARE(passes.size(), passesWhenEnded);
        QCOMPARE(monitoring.model().rowCount(), rows);
        QVERIFY(!monitoring.pollTimer().isActive());

        // A new start counts afresh; the grid keeps its rows. The start time is shown to the
        // second: it is told apart once the clock has moved on to the next one.
        const QString firstStart = field(session, "E_Start");
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime().toString(
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss")) > firstStart,
                                 kPassTimeoutMs);
        monitoring.setPollInterval(kHoldPollsMs);
        QVERIFY(startMonitoring(session));
        QVERIFY(field(session, "E_Start") > firstStart);
        QCOMPARE(field(session, "E_End"), QString());
        for (const char* counter : {"E_IN", "E_Out", "E_Other"})
            QCOMPARE(field(session, counter), QStringLiteral("0"));
        QCOMPARE(monitoring.model().rowCount(), rows);
    }

    // The rows a pass stores over several blocks wait for the grid's next append and come in
    // together, in time order; the pass is reported ended only once they are shown.
    void rowsOfAPassArriveTogether() {
        const QDateTime past = QDateTime::currentDateTime().addSecs(-7200);
        m_sim->updateState(201, [&](sim::SimTerminalState& state) {
            for (int i = 0; i < kSeveralBlocks; ++i)
                QVERIFY(sim::AddRecord(state, 1001, past.addSecs(i), 3));
        });
        const qint64 before = storedRecords();
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        monitoring.setRowAppendInterval(kHoldPollsMs);
        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QSignalSpy insertions(&monitoring.model(), &QAbstractItemModel::rowsInserted);
        QVERIFY(startMonitoring(session));
        monitoring.setPollInterval(kQuickPollMs);
        // Stored, and the engine done with the pass, while the grid still waits.
        QTRY_VERIFY_WITH_TIMEOUT(storedRecords() - before >= kSeveralBlocks &&
                                     !session.window->operationBusy(),
                                 kPassTimeoutMs);
        QVERIFY(!passes.wait(kNoPollMs));
        QCOMPARE(monitoring.model().rowCount(), 0);
        QVERIFY(!monitoring.pollTimer().isActive());

        monitoring.setPollInterval(kHoldPollsMs);
        monitoring.setRowAppendInterval(ui::MonitoringWorkArea::kRowAppendMs);
        QVERIFY(passes.wait(kPassTimeoutMs));
        QCOMPARE(insertions.size(), 1);
        QCOMPARE(monitoring.model().rowCount(), int(storedRecords() - before));
        const QStringList times = column(session, MonitorGridModel::UdateColumn);
        QCOMPARE(times.first(), past.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QStringList sorted = times;
        sorted.sort();
        QCOMPARE(times, sorted);
        QCOMPARE(field(session, "E_Other"), QString::number(kSeveralBlocks));
        QVERIFY(monitoring.pollTimer().isActive());
    }

    // While a pass runs, no ribbon command can be started, no other tab chosen, and the
    // terminal list and tree are disabled; the counters' fields and the language list keep
    // their look. When it ends,
    // the same commands are enabled as before monitoring, but for the two-state buttons, which
    // have changed places.
    void passDisablesAndGivesBackTheSameControls() {
        slowQuietTerminal(true);
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        ui::TerminalArea& terminals = session.window->terminalArea();
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::RealTimeTab);
        const QStringList before = session.enabledCommands();
        QVERIFY(before.contains(QStringLiteral("S_Start")));
        QVERIFY(!before.contains(QStringLiteral("S_End")));
        QVERIFY(terminals.list()->isEnabled() && terminals.floorTree()->isEnabled());
        QStringList after = before;
        after.removeOne(QStringLiteral("S_Start"));
        after << QStringLiteral("S_End");
        after.sort();

        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QVERIFY(startPass(session));
        QVERIFY(session.ribbonLocked());
        QVERIFY(session.window->ribbon().quickAccess().languageSelector()->isEnabled());
        for (const char* counter : {"E_Start", "E_UserCount", "E_IN", "E_Out", "E_Other"})
            QVERIFY2(monitoring.field(QString::fromLatin1(counter))->isEnabled(), counter);
        QVERIFY(!terminals.list()->isEnabled());
        QVERIFY(!terminals.floorTree()->isEnabled());
        QVERIFY(session.window->statusArea().progressBar()->isVisible());

        monitoring.setPollInterval(kHoldPollsMs);
        QVERIFY(passes.wait(kPassTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kPassTimeoutMs);
        QTRY_COMPARE(session.enabledCommands(), after);
        QVERIFY(terminals.list()->isEnabled());
        QVERIFY(terminals.floorTree()->isEnabled());
        QVERIFY(!session.window->statusArea().progressBar()->isVisible());
        QVERIFY(monitoring.monitoring());
        monitoring.S_EndClick();
        QCOMPARE(session.enabledCommands(), before);
    }

    // A pass at the design size, in Chinese and then in English (the language can be changed
    // while it runs): every command shows disabled, the counters show their numbers as
    // between passes.
    void passLooksInBothLanguages() {
        sim::FaultPlan stalled;
        stalled.delayMs = kStalledReplyMs;
        m_sim->setFaults(202, stalled);
        test::Session session(m_folder, QSize(1024, 768));
        ui::MonitoringWorkArea& monitoring = area(session);
        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QVERIFY(startPass(session));
        QPushButton* stop = session.window->statusArea().stopButton();
        monitoring.setPollInterval(kHoldPollsMs);
        test::BuiltInLanguageGuard builtIn;
        for (const QString& language : {QStringLiteral("Chinese"), QStringLiteral("English")}) {
            if (language == QStringLiteral("English"))
                session.window->ribbon().quickAccess().languageSelector()->setCurrentText(language);
            // The captions' new sizes reach the ribbon and the status bar through a chain of
            // layout requests.
            QTRY_VERIFY(test::PictureProblems(session.window.get()).isEmpty());
            QCOMPARE(session.button("S_End")->text().simplified(),
                     language == QStringLiteral("English") ? QStringLiteral("Stop Monitoring")
                                                           : QStringLiteral("禁用实时"));
            QVERIFY(session.window->operationBusy());
            QVERIFY(session.ribbonLocked());
            QVERIFY(!test::LooksEnabled(session.window.get(), session.button("S_End")));
            for (const char* counter : {"E_UserCount", "E_IN", "E_Out", "E_Other"}) {
                QLineEdit* edit = monitoring.field(QString::fromLatin1(counter));
                QVERIFY2(edit->isEnabled() && edit->isVisible(), counter);
                QVERIFY2(!edit->text().isEmpty(), counter);
            }
            QVERIFY(session.screenshot(QStringLiteral("monitoring-pass-") + language.toLower()));
        }
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(passes.wait(kPassTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(!session.ribbonLocked(), kPassTimeoutMs);
        QVERIFY(session.button("S_End")->isEnabled());
    }

    // The fleet dock is on the terminals tab only; the passes run behind another tab show in
    // it once that tab is back (the unreachable terminal counts one more failure at each).
    void fleetDockShowsThePassesOfAnotherTab() {
        test::Session session(m_folder);
        const QStringList atStart = rowsOf(session.window->fleetDock());
        const auto stored = [this] { return rowsOf(ui::FleetDock(m_db.get())); };
        area(session).setPollInterval(kQuickPollMs);
        QVERIFY(startMonitoring(session));
        QTRY_VERIFY_WITH_TIMEOUT(stored() != atStart, kPassTimeoutMs);
        area(session).S_EndClick();
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kPassTimeoutMs);
        QCOMPARE(rowsOf(session.window->fleetDock()), atStart);
        session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::TerminalsTab);
        QVERIFY(session.window->fleetDock().isVisible());
        QCOMPARE(rowsOf(session.window->fleetDock()), stored());
    }

    // The stop button ends the pass in progress; monitoring stays on and polls again.
    void stopButtonEndsOnlyThePass() {
        slowQuietTerminal(true);
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QVERIFY(startPass(session));
        QPushButton* stop = session.window->statusArea().stopButton();
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(session.prompter.asked.last(),
                 QStringLiteral("confirm:ok:确定要结束当前的操作吗？"));
        QVERIFY(passes.wait(kPassTimeoutMs));
        QCOMPARE(session.window->statusArea().text(), QStringLiteral("结束当前操作"));
        QVERIFY2(session.paneLines().isEmpty(), qPrintable(session.paneLines().join(u'|')));
        QVERIFY(monitoring.monitoring());
        QVERIFY(session.button("S_End")->isEnabled());
        QVERIFY(monitoring.pollTimer().isActive());
        slowQuietTerminal(false);
        QVERIFY(passes.wait(kPassTimeoutMs));
        QCOMPARE(session.window->statusArea().text(),
                 QStringLiteral("读取考勤记录完成，其中 1 台终端失败（共 3 台）"));
    }

    // Closing the window while a pass waits for a slow terminal ends the pass and the window
    // without waiting for the rest of the terminals.
    void closeWhilePolling() {
        slowQuietTerminal(true);
        test::Session session(m_folder);
        area(session).setPollInterval(kQuickPollMs);
        QVERIFY(startMonitoring(session));
        QTRY_VERIFY_WITH_TIMEOUT(session.window->operationBusy(), kPassTimeoutMs);
        QElapsedTimer closing;
        closing.start();
        QVERIFY(session.window->close());
        QVERIFY2(closing.elapsed() < kCloseLimitMs, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(!area(session).monitoring());
        QVERIFY(!area(session).pollTimer().isActive());
    }

    // A tick while a dialog holds its terminal is skipped without a line and without touching
    // the other terminals (a pass would find every link refused); the next tick polls.
    void tickSkippedWhileADialogHoldsItsTerminal() {
        test::Session session(m_folder);
        ui::MonitoringWorkArea& monitoring = area(session);
        monitoring.setPollInterval(kQuickPollMs);
        QSignalSpy passes(&monitoring, &ui::MonitoringWorkArea::passEnded);
        QVERIFY(startMonitoring(session));
        QVERIFY(passes.wait(kPassTimeoutMs));
        // No tick until the dialog holds its terminal; then they come quickly again.
        monitoring.setPollInterval(kHoldPollsMs);
        const int rowsBefore = monitoring.model().rowCount();
        const QStringList reached{"1", "1", "0"};
        QCOMPARE(session.reachedColumn(), reached);
        int rowsWhileHeld = -1;
        bool heldThroughATick = false;
        QStringList marksWhileHeld;
        session.window->unitInfoCommand()->setDialogRunner([&](QDialog&) {
            monitoring.setPollInterval(kQuickPollMs);
            heldThroughATick = passes.wait(kPassTimeoutMs);
            rowsWhileHeld = monitoring.model().rowCount();
            marksWhileHeld = session.reachedColumn();
            return 0;
        });
        QVERIFY(session.window->unitInfoCommand()->start(1));
        QTRY_VERIFY_WITH_TIMEOUT(rowsWhileHeld >= 0, kPassTimeoutMs + 1000);
        QVERIFY(heldThroughATick);
        QCOMPARE(rowsWhileHeld, rowsBefore);
        QCOMPARE(marksWhileHeld, reached);
        QVERIFY(monitoring.monitoring());
        QTRY_VERIFY_WITH_TIMEOUT(monitoring.model().rowCount() > rowsBefore, kPassTimeoutMs);
        QCOMPARE(session.paneLines(), QStringList());
    }

    // While another operation runs, a start writes "Msg111" and leaves monitoring off.
    void startRefusedWhileAnOperationRuns() {
        slowQuietTerminal(true);
        test::Session session(m_folder);
        QTest::mouseClick(session.button("S_ReadRec"), Qt::LeftButton);
        QVERIFY(session.window->operationBusy());
        // The ribbon is locked meanwhile; the handler is what a click would run.
        area(session).S_StartClick();
        const QStringList lines = session.paneLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), kOtherOperation);
        QCOMPARE(lines.count(kOtherOperation), 1);
        QVERIFY(!area(session).monitoring());
        QVERIFY(session.button("S_End")->isChecked());
        QCOMPARE(field(session, "E_Start"), QString());
        QVERIFY(!area(session).pollTimer().isActive());
        session.window->statusArea().stopButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kPassTimeoutMs);
        QVERIFY(!area(session).monitoring());
    }
};

QTEST_MAIN(TestMonitoringTab)
#include "test_monitoring_tab.moc"
