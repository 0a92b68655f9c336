// The bell schedule dialog opened with the ribbon button of the main window, writing to
// simulated terminals over TCP and keeping the schedule in the terminal settings file.
#include "BellDoorMessageRig.h"
#include "app/InfoPane.h"
#include "protocol/CommandCodes.h"
#include "settings/BellDoorCommands.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tavrel;
using test::kGate;
using test::kHall;
using test::kPlain;

namespace {

using Rows = QList<QStringList>;

// Reads each top-level row of the ListView1 tree as its time and days columns; if no such tree is
// found, the loop's guard makes the dialog read as having no rows.
Rows ListedRows(QDialog& dialog) {
    Rows rows;
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
        rows << QStringList{list->topLevelItem(row)->text(0), list->topLevelItem(row)->text(1)};
    return rows;
}

// Types a time, ticks exactly the named weekday boxes and adds the entry.
void AddEntry(QDialog& dialog, const QString& time, const QStringList& days) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("T_Ringtime"));
    field->selectAll();
    QTest::keyClicks(field, time);
    // All seven boxes are set, not just the named ones, so ticks left by an earlier entry or a
    // clicked row do not carry into this entry.
    for (int box = 1; box <= 7; ++box) {
        const QString name = QStringLiteral("CB%1").arg(box);
        dialog.findChild<QCheckBox*>(name)->setChecked(days.contains(name));
    }
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("S_Add")), Qt::LeftButton);
}

// Clicks the dialog's push button with this object name, as a user's left click would.
void Press(QDialog& dialog, const char* name) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Monday to Friday: the dialog lists these boxes as 一二三四五 and stores them as mask 0x3E.
const QStringList kWeekdays{"CB1", "CB2", "CB3", "CB4", "CB5"};

} // namespace

// Each test starts its own Session against the rig's folder. The rig, its simulated terminals and
// its settings file are shared by all tests and reset in init.
class TestBellScheduleDialog : public QObject {
    Q_OBJECT

    test::BellDoorMessageRig m_rig;

    // The drive runs with the dialog once the S_SetRing button has opened it.
    void openWithButton(test::Session& session, const test::DialogDrive& drive) {
        test::OpenWithRibbonButton(session, "S_SetRing", drive);
    }

    // Presses OK and waits until the terminals are written and the dialog has closed.
    static bool PressOk(QDialog& dialog) {
        Press(dialog, "S_OK");
        // The dialog must both close and be accepted. A dialog that closes without being accepted
        // counts as not written.
        return QTest::qWaitFor([&] { return !dialog.isVisible(); }, test::kDialogJobTimeoutMs) &&
               dialog.result() == QDialog::Accepted;
    }

private slots:
    void initTestCase() {
        // The rig is started once for the whole class; a non-empty string says why it failed.
        const QString error = m_rig.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() {
        // The kept schedule file, the counted commands and each simulated terminal's bells are
        // cleared, so every test reads back only what it wrote.
        QFile::remove(m_rig.machineInfoPath());
        m_rig.forgetCommands();
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            m_rig.simulator->updateState(
                serial, [](sim::SimTerminalState& state) { state.settings.bells = {}; });
    }

    // Two entries written to both terminals of the right model, the other gets its line and
    // no slot; opened again, the dialog lists what was kept. Deleting the first entry then
    // moves the second into slot 1 and empties the slots the longer schedule used.
    void writtenScheduleReadsBack() {
        test::Session session(m_rig.folder);
        Rows shownFirst;
        bool written = false;
        openWithButton(session, [&](QDialog& dialog) {
            shownFirst = ListedRows(dialog);
            AddEntry(dialog, QStringLiteral("0730"), kWeekdays);
            AddEntry(dialog, QStringLiteral("1805"),
                     {QStringLiteral("CB6"), QStringLiteral("CB7")});
            written = PressOk(dialog);
        });
        QVERIFY(written);
        // The dialog opened empty because init removed the file the schedule is kept in.
        QCOMPARE(shownFirst, Rows{});
        // The wait is needed only while the window still runs the job OK started.
        QVERIFY(!session.window->operationBusy() ||
                session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs));
        for (const std::uint32_t serial : {kHall, kGate}) {
            const auto bells = m_rig.state(serial).settings.bells;
            // The weekday mask puts CB1..CB5 on bits 1..5, CB6 on bit 6 and CB7 on bit 0. So
            // Mon–Fri is 0b0111110 = 0x3E, and Sat plus Sun is 0b1000001 = 0x41.
            QCOMPARE(bells[0], (settings::BellEntry{QStringLiteral("07:30"), 0x3E}));
            QCOMPARE(bells[1], (settings::BellEntry{QStringLiteral("18:05"), 0x41}));
            // One WriteBellTime per entry: two.
            QCOMPARE(m_rig.heard(serial, protocol::Command::WriteBellTime), 2);
        }
        // kPlain is skipped; its pane line reports that the model lacks the function.
        QCOMPARE(m_rig.heard(kPlain, protocol::Command::WriteBellTime), 0);
        // The pane gets its lines as the job reports them, so this check polls until the line
        // appears.
        QTRY_VERIFY(session.paneLines().contains(QStringLiteral("3[Plain]该机型无此功能A300")));
        QVERIFY(session.paneLines().contains(QStringLiteral("1[Hall]设置打铃时间成功")));
        QCOMPARE(session.paneLines().value(0), QStringLiteral("设置打铃时间..."));
        // OK asks for a confirmation with OK as the default before anything is written.
        QVERIFY(session.prompter.asked.value(0).startsWith(QStringLiteral("confirm:ok:")));

        // Counts and questions are cleared so the checks below see only the deletion.
        m_rig.forgetCommands();
        session.prompter.asked.clear();
        Rows shownAgain;
        written = false;
        openWithButton(session, [&](QDialog& dialog) {
            shownAgain = ListedRows(dialog);
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            // The click goes to the centre of the first row, in the viewport's coordinates.
            const QRect first = list->visualItemRect(list->topLevelItem(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
            // The clicked entry comes back into the fields.
            if (dialog.findChild<QLineEdit*>(QStringLiteral("T_Ringtime"))->text() !=
                    QStringLiteral("07:30") ||
                dialog.findChild<QCheckBox*>(QStringLiteral("CB6"))->isChecked() ||
                !dialog.findChild<QCheckBox*>(QStringLiteral("CB1"))->isChecked())
                return;
            // S_Del asks first; the prompter answers yes because its answer starts true.
            Press(dialog, "S_Del");
            written = PressOk(dialog);
        });
        QVERIFY(written);
        // The weekdays by name, Monday first, as the boxes below name them.
        QCOMPARE(shownAgain, (Rows{{"07:30", "一二三四五"}, {"18:05", "六日"}}));
        // The deletion's question comes before OK's, so it is the first one asked.
        QCOMPARE(session.prompter.asked.value(0),
                 QStringLiteral("confirm:ok: 确定要删除选择的打铃时间吗?"));
        QVERIFY(session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs));
        const auto bells = m_rig.state(kHall).settings.bells;
        QCOMPARE(bells[0], (settings::BellEntry{QStringLiteral("18:05"), 0x41}));
        // An emptied slot reads back as 00:00 with no weekdays.
        QCOMPARE(bells[1].weekdays, 0);
        QCOMPARE(bells[1].time, QStringLiteral("00:00"));
        // Slot 1 with the entry, then the two slots the earlier schedule reached, emptied.
        QCOMPARE(m_rig.heard(kHall, protocol::Command::WriteBellTime), 3);
        QCOMPARE(m_rig.heard(kPlain, protocol::Command::WriteBellTime), 0);
    }

    // What the dialog refuses never reaches a terminal or the file.
    void refusedEntries_data() {
        // Each typed time goes through AddEntry with the weekday boxes ticked.
        QTest::addColumn<QStringList>("typed"); // added one after the other
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("listed");
        // Hour 25 is out of range.
        QTest::newRow("past the day")
            << QStringList{"2500"} << QStringLiteral("打铃时间超出范围(00:00-23:59)！") << 0;
        // Minute 60 is out of range.
        QTest::newRow("minute past the hour")
            << QStringList{"0860"} << QStringLiteral("打铃时间超出范围(00:00-23:59)！") << 0;
        // The first 0800 is listed; the second one is refused as a repeat.
        QTest::newRow("twice") << QStringList{"0800", "0800"}
                               << QStringLiteral("该打铃时间设置重复！") << 1;
        QStringList thirtyOne;
        // The loop makes one time more than kBellSlotCount, in ten-minute steps from 06:00. For
        // example, entry 0 gives "0600" and entry 7 gives 6+7/6=07 and 7%6*10=10, so "0710". All
        // the times are valid and distinct, so only the slot limit refuses the last one.
        for (int entry = 0; entry <= settings::kBellSlotCount; ++entry)
            thirtyOne << QStringLiteral("%1%2")
                             .arg(6 + entry / 6, 2, 10, QLatin1Char('0'))
                             .arg(entry % 6 * 10, 2, 10, QLatin1Char('0'));
        QTest::newRow("thirty-first") << thirtyOne << QStringLiteral("最多只能设置30个打铃时间！")
                                      << settings::kBellSlotCount;
    }
    void refusedEntries() {
        QFETCH(QStringList, typed);
        QFETCH(QString, notice);
        QFETCH(int, listed);
        test::Session session(m_rig.folder);
        // The value starts at -1, so a dialog that never opened fails the compare.
        qsizetype shown = -1;
        openWithButton(session, [&](QDialog& dialog) {
            for (const QString& time : typed)
                AddEntry(dialog, time, kWeekdays);
            shown = ListedRows(dialog).size();
            // S_Exit closes the dialog without writing to the terminals or the file.
            Press(dialog, "S_Exit");
        });
        QCOMPARE(shown, listed);
        // Exactly one notice is shown and no confirmation is asked.
        QCOMPARE(session.prompter.asked, QStringList{QStringLiteral("notice:") + notice});
        QVERIFY(session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs));
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            QCOMPARE(m_rig.heard(serial, protocol::Command::WriteBellTime), 0);
        QVERIFY(!QFile::exists(m_rig.machineInfoPath()));
    }

    // Enter in the time field adds the time typed; only OK writes to the terminals.
    void enterAddsTime() {
        test::Session session(m_rig.folder);
        Rows shown;
        bool stillOpen = false;
        openWithButton(session, [&](QDialog& dialog) {
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("T_Ringtime"));
            // The field needs focus so that Return reaches it rather than the dialog's default
            // button.
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("0915"));
            // Return adds the typed time; stillOpen shows that Return did not close the dialog.
            QTest::keyClick(field, Qt::Key_Return);
            shown = ListedRows(dialog);
            stillOpen = dialog.isVisible();
            Press(dialog, "S_Exit");
        });
        // No box was touched, yet the entry lists Monday to Friday, so the dialog opens with those
        // boxes ticked.
        QCOMPARE(shown, (Rows{{"09:15", "一二三四五"}}));
        QVERIFY(stillOpen);
        QCOMPARE(session.prompter.asked, QStringList{});
        QVERIFY(session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs));
        QCOMPARE(m_rig.heard(kHall, protocol::Command::WriteBellTime), 0);
    }

    // Without a checked terminal the dialog does not open.
    void nothingChecked() {
        test::Session session(m_rig.folder);
        // With every terminal unchecked, the ribbon button gives a notice instead of opening the
        // dialog.
        session.window->terminalArea().model().setAllChecked(false);
        bool opened = false;
        // The drive only runs if the dialog opens.
        openWithButton(session, [&](QDialog&) { opened = true; });
        QVERIFY(!opened);
        QCOMPARE(session.prompter.asked, QStringList{QStringLiteral("notice:尚未选择考勤机！")});
    }

    void screenshots_data() {
        // Each language gives the dialog's caption and how the listed rows name the three weekday
        // sets added below.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("days");
        QTest::newRow("Chinese") << QStringLiteral("Chinese")
                                 << QStringLiteral("设置打铃时间(适用于MK700)")
                                 << QStringList{"一二三四五", "一三五六日", "一二三四五六日"};
        QTest::newRow("English") << QStringLiteral("English")
                                 << QStringLiteral("Bell Schedule (MK700)")
                                 << QStringList{"Mon–Fri", "Mon, Wed, Fri–Sun", "Mon–Sun"};
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QStringList, days);
        test::Session session(m_rig.folder);
        Rows listed;
        // The first function opens the dialog through the button; the second fills it before the
        // picture is taken.
        const test::LanguageShot shown = test::ShootInLanguage(
            session, language, QStringLiteral("bell-schedule"),
            [&](const test::DialogDrive& drive) { openWithButton(session, drive); },
            [&](QDialog& dialog) {
                AddEntry(dialog, QStringLiteral("0830"), kWeekdays);
                AddEntry(dialog, QStringLiteral("1200"), {"CB1", "CB3", "CB5", "CB6", "CB7"});
                AddEntry(dialog, QStringLiteral("1730"),
                         {"CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7"});
                listed = ListedRows(dialog);
            });
        QStringList listedDays;
        for (const QStringList& row : listed)
            listedDays << row.value(1);
        QCOMPARE(listedDays, days);
        // A non-empty result describes what the picture or caption got wrong.
        const QString faults = test::ShotFaults(shown, caption);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBellScheduleDialog)
#include "test_bell_schedule_dialog.moc"
