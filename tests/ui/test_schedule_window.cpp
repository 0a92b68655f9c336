// Scheduled download in the desktop program: the dialog of its times over the program's SQLite
// database, and the window's once-a-second timer on a clock the test sets, downloading
// simulated terminals on real sockets.
#include "../records/DownloadRig.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/TerminalListModel.h"
#include "app/TerminalRegistry.h"
#include "audit/AuditTrail.h"
#include "monitoring/MonitoringWorkArea.h"
#include "monitoring/ScheduleSettingSave.h"
#include "protocol/CommandCodes.h"
#include "schedule/ScheduleCommands.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace tavrel;

namespace {

// These are the serial numbers of the two simulated terminals; firesOnceInItsMinute unticks the
// second one in the terminal list.
constexpr std::uint32_t kChecked = 31;
constexpr std::uint32_t kUnchecked = 32;
// This is the upper bound for waiting on one timer tick or on a whole download run over real
// sockets.
constexpr int kRunTimeoutMs = 20000;
// The test clock is set on this day, and setClock counts its days argument from it.
const QDate kToday(2026, 3, 2);
// These two pane lines mark the start of a record download and a skipped scheduled time; the tests
// look for them in paneLines().
const QString kReading = QStringLiteral("读取考勤记录...");
const QString kSkipped = QStringLiteral("正在执行其他操作，本次定时下载被忽略！");

template <typename T>
T* Find(QDialog& dialog, const char* name) {
    // Returns null when the dialog has no child of that type and name.
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

void Click(QDialog& dialog, const char* name) {
    QTest::mouseClick(Find<QPushButton>(dialog, name), Qt::LeftButton);
}

void AddTime(QDialog& dialog, const QTime& time) {
    // Sets the time box and then presses S_Add, the same two steps a user takes to add one time.
    Find<QTimeEdit>(dialog, "S_Time")->setTime(time);
    Click(dialog, "S_Add");
}

} // namespace

class TestScheduleWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QString m_folder;
    std::unique_ptr<test::Session> m_session;
    QDateTime m_now;

    // The session is rebuilt in init(), so these accessors only work between init() and cleanup().
    ui::ScheduleCommands& schedule() const { return *m_session->window->scheduleCommands(); }
    const app::DatabaseConnection& db() const { return *m_session->context->database; }
    // Gives one string per BasePara row, as company|on-flag|times, for example
    // "总公司|1|08:00;12:00".
    QStringList basePara() const {
        return test::column(db(), QStringLiteral("Select Company || '|' || IsAutoDownRec || '|' "
                                                 "|| DownRecTime from BasePara"));
    }
    // Counts the Checkinout rows whose Sensorid is the given serial, that is, the records stored
    // from one terminal.
    int stored(std::uint32_t serial) const {
        return test::column(db(), QStringLiteral("Select count(*) from Checkinout where "
                                                 "Sensorid='%1'")
                                      .arg(serial))
            .value(0)
            .toInt();
    }
    // Opens `S_AutoDown` from the application menu; `drive` works the dialog.
    void openDialog(const std::function<void(QDialog&)>& drive) {
        // The runner passes the dialog to drive and returns dialog.result(), so the buttons that
        // drive clicks decide whether the dialog counts as accepted.
        schedule().setDialogRunner([&drive](QDialog& dialog) {
            drive(dialog);
            return dialog.result();
        });
        QAction* entry = m_session->window->ribbon().menuEntry(QStringLiteral("S_AutoDown"));
        // On failure, QVERIFY returns from this helper, not from the calling test.
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
    }
    void setSchedule(bool enabled, const QString& times) {
        // Stores the setting directly, without the dialog, under 总公司, then has the schedule reread
        // it so nextDownloadTime and the timer follow the stored row.
        QVERIFY(monitoring::SaveScheduleSetting(db(), {enabled, times}, QStringLiteral("总公司")));
        schedule().loadDownloadSchedule();
    }
    void setClock(const QTime& time, int days = 0) {
        // The clock lambda installed in init() returns m_now, so this moves the time the schedule
        // sees; days shifts the date from kToday.
        m_now = QDateTime(kToday.addDays(days), time);
    }
    // Until `Timer3` has ticked once more: the schedule has looked at the clock then (the spy
    // hears the tick after the schedule does).
    bool nextTick() {
        // The spy is made before the wait so that a tick during wait() is caught; false means no
        // tick came within kRunTimeoutMs.
        QSignalSpy ticks(&schedule().timer(), &QTimer::timeout);
        return ticks.wait(kRunTimeoutMs);
    }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        QList<sim::TerminalConfig> configs;
        for (const std::uint32_t serial : {kChecked, kUnchecked}) {
            auto terminal = test::simTerminal(serial, sim::Transport::Tcp);
            terminal.firmware = QString::fromLatin1(test::kSecondsFirmware);
            configs << terminal;
        }
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        app::PrepareSchema(*opened.connection);
        const auto endpoints = m_sim->endpoints();
        // Each terminal is registered with its serial as the number and T plus the serial as its
        // name, at the simulator's address; the pane line "32[T32]" later shows this name.
        for (int i = 0; i < 2; ++i) {
            const QString number = QString::number(endpoints[i].serial);
            const auto added = app::AddTerminal(*opened.connection,
                                                {number, number, QStringLiteral("T") + number, 0, 0,
                                                 app::kLinkModeNetwork, endpoints[i].address, 1});
            QVERIFY2(added.ok(), qPrintable(app::RegistryMessage(added)));
        }
        // The language files are copied into the program folder so that changeLanguage can load
        // English and Chinese from there.
        for (const char* language : {"English.ini", "Chinese.ini"})
            QVERIFY(QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(language),
                                QDir(m_folder).filePath(QString::fromLatin1(language))));
    }
    void init() {
        // Resetting the terminals keeps records and faults from one test out of the next.
        for (const std::uint32_t serial : {kChecked, kUnchecked})
            test::resetTerminal(*m_sim, serial);
        m_session = std::make_unique<test::Session>(m_folder);
        QVERIFY(m_session->window->scheduleCommands());
        // With BasePara cleared there is no stored schedule, which is why the timer must be
        // stopped; with Checkinout cleared, stored() counts only this test's downloads.
        QVERIFY(test::exec(db(), QStringLiteral("Delete from BasePara")));
        QVERIFY(test::exec(db(), QStringLiteral("Delete from Checkinout")));
        setClock(QTime(10, 0));
        // From here on the schedule reads the test's clock, starting at 10:00, instead of the
        // system time.
        schedule().setClock([this] { return m_now; });
        QVERIFY(!schedule().timer().isActive());
    }
    void cleanup() { m_session.reset(); }

    // The dialog's rules: the group follows the switch, at most five times, none twice, none
    // missing when switched on; saving makes the row and arms the timer.
    void dialogRulesAndSaving() {
        openDialog([this](QDialog& dialog) {
            auto* enabled = Find<QCheckBox>(dialog, "CB1");
            auto* times = Find<QLineEdit>(dialog, "E_Time");
            QVERIFY(!enabled->isChecked());
            QVERIFY(!Find<QGroupBox>(dialog, "GroupBox1")->isEnabled());
            // The times edit is read-only, so times can only come in through S_Add.
            QVERIFY(times->isReadOnly());
            enabled->setChecked(true);
            QVERIFY(Find<QGroupBox>(dialog, "GroupBox1")->isEnabled());

            for (const QTime& time : {QTime(12, 0), QTime(8, 0), QTime(17, 30), QTime(20, 0)})
                AddTime(dialog, time);
            // 08:00 is already listed, so it is refused with a notice and the text stays the same.
            AddTime(dialog, QTime(8, 0));
            // Times keep the order in which they were added; they are not sorted.
            QCOMPARE(times->text(), QStringLiteral("12:00;08:00;17:30;20:00"));
            AddTime(dialog, QTime(23, 59));
            // 23:59 is the fifth time and is accepted; 06:00 would be a sixth and is refused.
            AddTime(dialog, QTime(6, 0));
            QCOMPARE(times->text(), QStringLiteral("12:00;08:00;17:30;20:00;23:59"));
            QVERIFY(test::SaveShot(&dialog, QStringLiteral("auto-down-chinese")));

            Click(dialog, "S_Clear");
            QCOMPARE(times->text(), QString());
            // With scheduling on and no times, S_OK shows a notice, does not close the dialog and
            // stores no row.
            Click(dialog, "S_OK");
            QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
            QCOMPARE(basePara(), QStringList());

            AddTime(dialog, QTime(8, 0));
            AddTime(dialog, QTime(12, 0));
            Click(dialog, "S_OK");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        });
        // The notices come in the order of the refusals above, followed by the one for a
        // successful save.
        QCOMPARE(m_session->prompter.asked,
                 (QStringList{"notice:该时间已经存在！", "notice:最多只能设置5个时间！",
                              "notice:需要输入定时下载的时间！", "notice:定时下载设置完成！"}));
        QCOMPARE(basePara(), QStringList{"总公司|1|08:00;12:00"});
        // At 10:00 on the test clock, 08:00 has passed, so 12:00 is next.
        QCOMPARE(schedule().nextDownloadTime(), QStringLiteral("12:00"));
        QVERIFY(schedule().timer().isActive());
        // The timer ticks every second, so the schedule checks the clock once a second.
        QCOMPARE(schedule().timer().interval(), 1000);
        QAction* entry = m_session->window->ribbon().menuEntry(QStringLiteral("S_AutoDown"));
        QCOMPARE(entry->statusTip(), QStringLiteral("下次定时下载：12:00"));

        // Shown again as stored; switched off, the times stay and the timer stops.
        openDialog([](QDialog& dialog) {
            auto* enabled = Find<QCheckBox>(dialog, "CB1");
            QVERIFY(enabled->isChecked());
            QCOMPARE(Find<QLineEdit>(dialog, "E_Time")->text(), QStringLiteral("08:00;12:00"));
            // Switching off keeps the times in the row, writes the on-flag as 0 and stops the
            // timer.
            enabled->setChecked(false);
            Click(dialog, "S_OK");
        });
        QCOMPARE(basePara(), QStringList{"总公司|0|08:00;12:00"});
        QCOMPARE(schedule().nextDownloadTime(), QString());
        QVERIFY(!schedule().timer().isActive());
        QCOMPARE(entry->statusTip(), QString());
    }

    // Each save of the times through the window leaves its row in the audit trail.
    void savingLeavesAuditRows() {
        const auto before = audit::LoadAudit(db());
        QVERIFY(before);
        // The first pass saves with scheduling on and the second with it off, and each adds one
        // audit row.
        for (const bool enabled : {true, false}) {
            openDialog([enabled](QDialog& dialog) {
                auto* checkBox = Find<QCheckBox>(dialog, "CB1");
                // The switch is ticked first because the time group only takes times while it is
                // on; the wanted state is set afterwards.
                checkBox->setChecked(true);
                AddTime(dialog, QTime(7, 30));
                checkBox->setChecked(enabled);
                Click(dialog, "S_OK");
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
            });
        }
        const auto entries = audit::LoadAudit(db());
        QVERIFY(entries);
        QStringList rows;
        // Only the entries added after the first load are compared, so whatever the trail held
        // before is skipped.
        for (auto entry = entries->begin() + qsizetype(before->size()); entry != entries->end();
             ++entry)
            rows << QStringList{entry->program, entry->operation, entry->result}.join(u'|');
        QCOMPARE(rows, (QStringList{"window|schedule times on 07:30|done",
                                    "window|schedule times off 07:30|done"}));
    }

    // Cancel keeps what was stored; the dialog follows the language.
    void cancelStoresNothing() {
        // The stored 08:00 with scheduling on is what the cancelled dialog must leave untouched.
        setSchedule(true, QStringLiteral("08:00"));
        m_session->window->changeLanguage(QStringLiteral("English"));
        openDialog([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Scheduled Record Download"));
            QCOMPARE(Find<QCheckBox>(dialog, "CB1")->text(),
                     QStringLiteral("Enable Scheduled Download"));
            QVERIFY(test::SaveShot(&dialog, QStringLiteral("auto-down-english")));
            // Clearing the times and switching off are both dropped when S_Exit closes the dialog.
            Click(dialog, "S_Clear");
            Find<QCheckBox>(dialog, "CB1")->setChecked(false);
            Click(dialog, "S_Exit");
        });
        m_session->window->changeLanguage(QStringLiteral("Chinese"));
        QCOMPARE(basePara(), QStringList{"总公司|1|08:00"});
        QCOMPARE(m_session->prompter.asked, QStringList());
    }

    // At its time the timer downloads every terminal of the list, checked or not, once in that
    // minute even when its tick comes a second late; then it waits for the next time.
    void firesOnceInItsMinute() {
        // Unticking the second terminal shows that the scheduled download ignores the ticks in the
        // list.
        const QModelIndex unchecked = m_session->window->terminalArea().model().index(1, 0);
        QVERIFY(m_session->window->terminalArea().model().setData(unchecked, Qt::Unchecked,
                                                                  Qt::CheckStateRole));
        test::addRecords(*m_sim, kChecked, 3);
        // Other times than the first terminal's: a person's record at one time is stored once.
        test::addRecords(*m_sim, kUnchecked, 2, QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
        // At two seconds before 12:00, the next tick must not start a run.
        setClock(QTime(11, 59, 58));
        setSchedule(true, QStringLiteral("08:00;12:00"));
        QCOMPARE(schedule().nextDownloadTime(), QStringLiteral("12:00"));
        QSignalSpy runs(&schedule(), &ui::ScheduleCommands::runEnded);
        QVERIFY(nextTick());
        QVERIFY(!m_session->window->operationBusy());
        QCOMPARE(runs.size(), 0);

        // At one second past 12:00, the tick that missed 12:00:00 exactly still fires, because the
        // whole minute counts.
        setClock(QTime(12, 0, 1));
        QVERIFY(runs.wait(kRunTimeoutMs));
        QCOMPARE(stored(kChecked), 3);
        QCOMPARE(stored(kUnchecked), 2);
        const QStringList lines = m_session->paneLines();
        // The first pane line is the general start line; each terminal's line puts its number and
        // name before the same text.
        QCOMPARE(lines.value(0), kReading);
        QVERIFY2(lines.contains(QStringLiteral("32[T32]") + kReading),
                 qPrintable(lines.join('\n')));
        QCOMPARE(lines.last(), QStringLiteral("读取考勤记录完成"));
        // Once today's 12:00 has run, the next time is tomorrow's first one, 08:00.
        QCOMPARE(schedule().nextDownloadTime(), QStringLiteral("08:00")); // tomorrow's
        QVERIFY(schedule().timer().isActive());

        // Later in the same minute: not again.
        setClock(QTime(12, 0, 40));
        QVERIFY(nextTick());
        QVERIFY(!m_session->window->operationBusy());
        QCOMPARE(runs.size(), 1);

        // Tomorrow's first time comes round.
        test::addRecords(*m_sim, kUnchecked, 1, QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        // At 08:00 on the day after kToday it fires again and picks up the second terminal's one
        // new record: 2 + 1 = 3.
        setClock(QTime(8, 0), 1);
        QVERIFY(runs.wait(kRunTimeoutMs));
        QCOMPARE(stored(kUnchecked), 3);
        QCOMPARE(schedule().nextDownloadTime(), QStringLiteral("12:00"));
    }

    // While monitoring or another operation runs, the time is skipped with its line and
    // nothing is downloaded; the schedule moves on to the next time.
    void skippedWhileBusy_data() {
        QTest::addColumn<bool>("monitoring");
        QTest::newRow("monitoring on") << true;
        QTest::newRow("operation running") << false;
    }
    void skippedWhileBusy() {
        QFETCH(bool, monitoring);
        if (monitoring) {
            // Started on its tab, as the administrator does.
            m_session->window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::RealTimeTab);
            QTest::mouseClick(m_session->button("S_Start"), Qt::LeftButton);
            QTRY_VERIFY(m_session->window->monitoringArea().monitoring());
        } else {
            sim::FaultPlan slow;
            // Each reply of the checked terminal is delayed 1.5 seconds, so the clock sync is
            // still running when 12:00 comes.
            slow.delayMs = 1500;
            m_sim->setFaults(kChecked, slow);
            QTest::mouseClick(m_session->button("S_SyncTime"), Qt::LeftButton);
            QVERIFY(m_session->window->operationBusy());
        }
        test::addRecords(*m_sim, kChecked, 2);
        // The clock is set just before 12:00 while the schedule loads, so 12:00 becomes the next
        // time; moving the clock to 12:00 then makes it due.
        setClock(QTime(11, 59, 59));
        setSchedule(true, QStringLiteral("12:00;17:30"));
        setClock(QTime(12, 0));
        QTRY_VERIFY(m_session->paneLines().contains(kSkipped));
        // The skipped time is used up, so the next time is 17:30 and not 12:00 again.
        QCOMPARE(schedule().nextDownloadTime(), QStringLiteral("17:30"));
        QVERIFY(nextTick());
        // The next tick must not write the skipped line a second time.
        QCOMPARE(m_session->paneLines().count(kSkipped), 1);
        QVERIFY(!m_session->paneLines().contains(kReading));
        if (monitoring) {
            // Monitoring itself fetches the records, quietly.
            QTest::mouseClick(m_session->button("S_End"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!m_session->window->operationBusy(), kRunTimeoutMs);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->window->operationBusy(), kRunTimeoutMs);
        QCOMPARE(stored(kChecked), 0);
        // No record request reached the checked terminal, so the skipped time sent nothing to it.
        QCOMPARE(test::requestsOf(*m_sim, kChecked, protocol::Command::ReadRecords), QStringList());
    }
};

QTEST_MAIN(TestScheduleWindow)
#include "test_schedule_window.moc"
