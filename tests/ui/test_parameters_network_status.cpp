// The terminal parameters, network settings and attendance status dialogs, opened from the real
// main window's ribbon, pop-up and application menu against simulated terminals over TCP: what
// they show, what a change sends and reads back, and what they refuse without sending.
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseConnection.h"
#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "protocol/CommandCodes.h"
#include "settings/MachineInfoFile.h"
#include "settings/NetworkBlock.h"
#include "settings/NetworkCommand.h"
#include "settings/ParametersCommand.h"
#include "settings/ParametersDialog.h"
#include "settings/StatusList.h"
#include "settings/StatusListCommand.h"
#include "settings/StatusListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTreeView>
#include <QtTest>

using namespace tavrel;

namespace {

// Upper bound, 20000 ms, for every wait in this file: a dialog becoming ready or closing, the
// command engine going idle, signal spies and the QTRY checks on the message pane.
constexpr int kJobTimeoutMs = 20000;
// Longer than a read of the network block, shorter than the database's busy time-out.
constexpr int kSlowReleaseMs = 1500;
// ShownParameters reads these edits first and then the lists, so the expected lists in the tests
// follow the same order: 6 edits plus 7 lists give 13 entries, with E_Sleep at index 0 and
// E_Wiegand at index 12.
const char* const kParameterEdits[] = {"E_Sleep", "E_vol",    "E_Record",
                                       "E_Space", "E_wghead", "E_Locktime"};
// These lists are reported by their current index, not their text, so a change to an item's
// wording does not change the expected values.
const char* const kParameterLists[] = {"E_DTFormat", "E_TTFormat", "E_ver",    "E_Workcode",
                                       "E_Ring",     "E_Update",   "E_Wiegand"};
// These are read in this order as address, gateway, mask and MAC; the check boxes CB1 to CB3 are
// ticked to make Edit1 to Edit3 editable.
const char* const kAddressEdits[] = {"Edit1", "Edit2", "Edit3", "Edit4"};

// findChild searches all descendants and returns nullptr when no child of that type and name
// exists; only the L_Source lookups test for null, and the other callers dereference the result
// directly.
template <typename T>
T* Find(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// What the parameters dialog shows: each edit's text, each list's index.
QStringList ShownParameters(QWidget* dialog) {
    // Each entry has the form "name=value", for example "E_Sleep=20" for an edit or "E_Wiegand=0"
    // for a list.
    QStringList shown;
    for (const char* name : kParameterEdits)
        shown << QStringLiteral("%1=%2").arg(QLatin1String(name),
                                             Find<QLineEdit>(dialog, name)->text());
    for (const char* name : kParameterLists)
        shown << QStringLiteral("%1=%2")
                     .arg(QLatin1String(name))
                     .arg(Find<QComboBox>(dialog, name)->currentIndex());
    return shown;
}

// Unlike ShownParameters, the entries are bare texts without field names, compared by position
// against kAddressEdits.
QStringList ShownAddresses(QWidget* dialog) {
    QStringList shown;
    for (const char* name : kAddressEdits)
        shown << Find<QLineEdit>(dialog, name)->text();
    return shown;
}

// Every caption of the dialog is shown whole.
QStringList CutCaptions(QWidget* dialog) {
    // A caption counts as cut when its width is less than its size hint, which is the width its
    // text needs. Hidden widgets and widgets without an object name are skipped, so only named,
    // visible labels and buttons are checked.
    QStringList cut;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->objectName().isEmpty())
            continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
            if (widget->width() < widget->sizeHint().width())
                cut << widget->objectName();
        }
    }
    return cut;
}

// The settings commands a simulated terminal has been sent since `from`.
int SettingsWrites(const sim::SimTerminalState& state, qsizetype from) {
    // Only write commands are counted, so reads made after `from`, such as the blocks a dialog
    // loads on opening, do not count; each matching command adds 1 through the bool-to-int
    // conversion.
    int writes = 0;
    for (qsizetype i = from; i < state.receivedCommands.size(); ++i) {
        const std::uint8_t command = state.receivedCommands[i].command;
        writes += command == protocol::Command::WriteParameterBlock1 ||
                  command == protocol::Command::WriteParameterBlock2 ||
                  command == protocol::Command::WriteNetworkParameters ||
                  command == protocol::Command::WriteStatusList;
    }
    return writes;
}

// Checks inside a dialog runner, which returns the dialog's result: failures are collected and
// compared once the dialog has gone.
void Expect(QStringList& faults, bool ok, const QString& what) {
    // QVERIFY and QCOMPARE leave their function with a bare `return;` on failure, which does not
    // compile inside a runner lambda that returns int; failures are therefore collected here and
    // compared after the runner returns.
    if (!ok)
        faults << what;
}

// Shows the dialog without a modal loop and waits until `ready` is enabled; the callers pass the
// OK button. Returns false when kJobTimeoutMs passes first.
bool WaitShown(QDialog& dialog, QPushButton* ready) {
    dialog.show();
    return QTest::qWaitFor([&] { return ready->isEnabled(); }, kJobTimeoutMs);
}

// Used after OK is clicked: an accepted or rejected dialog hides, and the runner then returns
// dialog.result().
bool WaitClosed(QDialog& dialog) {
    return QTest::qWaitFor([&] { return !dialog.isVisible(); }, kJobTimeoutMs);
}

// Clicks OK on a dialog whose values are refused: true when it stays open and ready.
bool StaysOpenAfterOk(QDialog& dialog) {
    // There is no state change to wait for, so a fixed 200 ms wait is used; afterwards the dialog
    // must still be visible and its OK button enabled again.
    Find<QPushButton>(&dialog, "S_OK")->click();
    QTest::qWait(200);
    return dialog.isVisible() && Find<QPushButton>(&dialog, "S_OK")->isEnabled();
}

} // namespace

// Every test builds its own test::Session from m_folder. The simulator, terminals 301 and 302 over
// TCP, is started once and shared by all tests, so a test that changes a terminal's blocks either
// sets them explicitly or restores them.
class TestParametersNetworkStatus : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // The program folder, the copied language files and MachineInfo.dat all live under this
    // temporary directory.
    QTemporaryDir m_home;
    QString m_folder;
    QString m_goneAddress; // where nobody answers
    // Filled in simulator config order: index 0 is terminal 301 and index 1 is terminal 302,
    // matching registry entries 1 and 2.
    QStringList m_endpoints;

    // Taken as a baseline before a dialog opens, so that writesSince counts only what that dialog
    // sends.
    qsizetype received(std::uint32_t serial) const {
        return m_sim->state(serial)->receivedCommands.size();
    }
    int writesSince(std::uint32_t serial, qsizetype from) const {
        return SettingsWrites(*m_sim->state(serial), from);
    }
    // One notice naming the refused field, and nothing written to terminal 1.
    void checkRefusedWithNotice(test::Session& session, const QString& named, qsizetype before) {
        // Exactly one prompt is expected, starting with "notice:" followed by the field's label.
        // Because QCOMPARE returns only from this helper, both callers make it their last step.
        QCOMPARE(session.prompter.asked.size(), 1);
        QVERIFY2(session.prompter.asked[0].startsWith(QStringLiteral("notice:") + named),
                 qPrintable(session.prompter.asked[0]));
        // Waits until the engine is idle before counting, so a write still queued is counted
        // instead of being missed.
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
        QCOMPARE(writesSince(301, before), 0);
    }
    // The registry as the terminal dialog leaves it: both terminals at their simulated address.
    void registerTerminals() {
        // Opens its own connection from the folder's settings; PrepareSchema makes sure the tables
        // exist on the first run.
        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        app::PrepareSchema(*opened.connection);
        // The closed port is chosen once and kept, so every test sees terminal 3 at the same
        // unreachable address.
        if (m_goneAddress.isEmpty())
            m_goneAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        // Terminal 3, serial 303, has no simulated terminal behind it; it is used where the first
        // checked terminal must be unreachable.
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Hall", 0, 0, app::kLinkModeNetwork, m_endpoints[0], 1},
            {"2", "302", "Yard", 0, 0, app::kLinkModeNetwork, m_endpoints[1], 1},
            {"3", "303", "Gone", 0, 0, app::kLinkModeNetwork, m_goneAddress, 1}};
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::StoredNetworkAddress(*opened.connection, input.number).isNull()
                                    ? app::AddTerminal(*opened.connection, input)
                                    : app::ChangeTerminal(*opened.connection, input);
            QVERIFY2(result.ok(), qPrintable(app::RegistryMessage(result)));
        }
    }

private slots:
    // Runs once. The program folder is resolved from the temporary home directory before anything
    // reads settings from it.
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        QList<sim::TerminalConfig> configs;
        for (std::uint32_t serial : {301U, 302U})
            configs << test::simTerminal(serial, sim::Transport::Tcp);
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        for (const auto& endpoint : m_sim->endpoints())
            m_endpoints << endpoint.address;
        // The dialogs' Chinese and English texts come from these files, which must be in the home
        // folder; TAVREL_LANG_DIR is supplied by the build.
        for (const char* language : {"English.ini", "Chinese.ini"})
            QVERIFY(QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(language),
                                m_home.filePath(QString::fromLatin1(language))));
    }
    void init() {
        // The settings file is removed before each test, so a file written by one test cannot feed
        // another test's dialog; the "no settings file" row depends on this.
        registerTerminals();
        QFile::remove(m_home.filePath(QStringLiteral("MachineInfo.dat")));
    }
    void cleanup() {
        // Resets to empty LanguageTexts, which undoes dialogsInEnglish's changeLanguage; clearing
        // the fault plans stops the refusal set up in networkWriteRefused from reaching later
        // tests.
        app::SetActiveLanguage(std::make_shared<app::LanguageTexts>());
        for (std::uint32_t serial : {301U, 302U})
            m_sim->setFaults(serial, {});
    }

    // The first checked terminal's values fill the dialog; a change goes to every checked
    // terminal and into the settings file, and the next opening reads it back.
    void parametersReadWriteReadBack() {
        QStringList faults; // checked inside the dialogs
        // Sleep 20, volume 4, dates dd/mm/yy with 12-hour times; the second block as the
        // simulator starts (precision good, Wiegand 26, lock 5 s, alarm 1000, repeat 5).
        m_sim->updateState(301, [](sim::SimTerminalState& state) {
            // Set before the session opens, so the dialog reads these values when it loads the
            // first checked terminal.
            state.parameterBlock1 = QByteArray::fromHex("00000014"
                                                        "04ff21ff");
        });
        test::Session session(m_folder);
        ui::ParametersCommand* command = session.window->parametersCommand();
        QStringList shown;
        // The runner replaces the dialog's own modal loop. The checks right after the S_Set click
        // depend on the runner having finished during that click.
        command->setDialogRunner([&](QDialog& dialog) {
            // Rejecting ends the command without any write, and the comparisons below then fail.
            if (!WaitShown(dialog, Find<QPushButton>(&dialog, "S_OK")))
                return int(QDialog::Rejected);
            shown = ShownParameters(&dialog);
            Expect(faults, !Find<QLineEdit>(&dialog, "E_wghead")->isEnabled(),
                   QStringLiteral("area code enabled"));
            for (const char* hidden : {"E_pass", "E_language", "E_RealTime"})
                Expect(faults, !Find<QWidget>(&dialog, hidden)->isVisible(),
                       QString::fromLatin1(hidden));
            Expect(faults, CutCaptions(&dialog).isEmpty(), QStringLiteral("captions cut"));
            Expect(faults, test::SaveShot(&dialog, QStringLiteral("dialog-parameters-zh")),
                   QStringLiteral("screenshot"));
            Find<QLineEdit>(&dialog, "E_Sleep")->setText(QStringLiteral("30"));
            Find<QLineEdit>(&dialog, "E_vol")->setText(QStringLiteral("2"));
            Find<QLineEdit>(&dialog, "E_Record")->setText(QStringLiteral("4000"));
            Find<QComboBox>(&dialog, "E_Wiegand")->setCurrentIndex(2);
            auto* area = Find<QLineEdit>(&dialog, "E_wghead");
            // When mode 2 did not enable the area edit, the runner rejects instead of typing into
            // a disabled field; nothing is then written, and the checks on the terminals fail.
            if (!area->isEnabled())
                return int(QDialog::Rejected);
            area->setText(QStringLiteral("17"));
            Find<QPushButton>(&dialog, "S_OK")->click();
            return WaitClosed(dialog) ? dialog.result() : int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        QCOMPARE(faults, QStringList{});
        // These values come from terminal 301 only, the first checked terminal, even though
        // terminal 302 is checked as well.
        QCOMPARE(shown,
                 (QStringList{"E_Sleep=20", "E_vol=4", "E_Record=1000", "E_Space=5", "E_wghead=0",
                              "E_Locktime=5", "E_DTFormat=2", "E_TTFormat=1", "E_ver=1",
                              "E_Workcode=0", "E_Ring=0", "E_Update=1", "E_Wiegand=0"}));
        // The pane lines arrive per terminal as each write finishes, so the engine is allowed to
        // go idle before they are checked.
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(
            session.paneLines().contains(QStringLiteral("1[Hall]设置考勤机参数成功")),
            kJobTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            session.paneLines().contains(QStringLiteral("2[Yard]设置考勤机参数成功")),
            kJobTimeoutMs);
        for (std::uint32_t serial : {301U, 302U}) {
            const auto state = m_sim->state(serial);
            // Both terminals receive the same values: 30 is 0x1e and volume 2 is 0x02, giving
            // "1e02".
            QCOMPARE(state->parameterBlock1.mid(3, 2).toHex(), QByteArray("1e02"));
            // Wiegand mode 2 with area 17; record alarm 4000 in three bytes.
            QCOMPARE(state->settings.parameterBlock2.mid(1, 2).toHex(), QByteArray("1102"));
            // 4000 is 0x000fa0.
            QCOMPARE(state->settings.parameterBlock2.mid(8, 3).toHex(), QByteArray("000fa0"));
        }
        app::IniFile file(m_home.filePath(QStringLiteral("MachineInfo.dat")));
        // The change is also saved to MachineInfo.dat, under section TCParam with key SleepTime,
        // alongside the terminals.
        QCOMPARE(file.readString(QStringLiteral("TCParam"), QStringLiteral("SleepTime"), {}),
                 QStringLiteral("30"));

        // Second opening: the runner only reads the dialog and rejects, so nothing more is
        // written.
        command->setDialogRunner([&](QDialog& dialog) {
            if (WaitShown(dialog, Find<QPushButton>(&dialog, "S_OK"))) {
                shown = ShownParameters(&dialog);
                shown << QStringLiteral("area enabled=%1")
                             .arg(Find<QLineEdit>(&dialog, "E_wghead")->isEnabled());
            }
            return int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        // "area enabled=1" follows from mode 2 being read back, since the area edit follows the
        // Wiegand mode.
        QCOMPARE(shown, (QStringList{"E_Sleep=30", "E_vol=2", "E_Record=4000", "E_Space=5",
                                     "E_wghead=17", "E_Locktime=5", "E_DTFormat=2", "E_TTFormat=1",
                                     "E_ver=1", "E_Workcode=0", "E_Ring=0", "E_Update=1",
                                     "E_Wiegand=2", "area enabled=1"}));
    }

    // A first checked terminal that cannot be reached leaves the dialog to the settings file,
    // or to the file's defaults when there is none.
    void parametersFromFileWhenUnreachable_data() {
        QTest::addColumn<bool>("fileWritten");
        QTest::addColumn<QString>("sleep");
        // The file row writes 44 so that it can be told apart from 10, which is the sleep value
        // expected when only the file defaults are available.
        QTest::newRow("settings file") << true << "44";
        QTest::newRow("no settings file") << false << "10";
    }
    void parametersFromFileWhenUnreachable() {
        QFETCH(bool, fileWritten);
        QFETCH(QString, sleep);
        if (fileWritten) {
            // Starts from the file defaults so that every other field keeps its default value;
            // only the sleep time differs.
            settings::TerminalParameters saved = settings::FileDefaultParameters();
            saved.sleepMinutes = 44;
            settings::MachineInfoFile file(settings::MachineInfoPath(m_folder));
            QVERIFY(file.writeParameters(saved));
        }
        test::Session session(m_folder);
        auto& model = session.window->terminalArea().model();
        // Only row 2, terminal 3 "Gone", is left checked, so the first checked terminal is the
        // unreachable one.
        model.setAllChecked(false);
        model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole);
        QStringList shown;
        QString source;
        session.window->parametersCommand()->setDialogRunner([&](QDialog& dialog) {
            if (WaitShown(dialog, Find<QPushButton>(&dialog, "S_OK"))) {
                shown = ShownParameters(&dialog);
                // L_Source is read only when it exists and is visible; otherwise `source` stays
                // empty and the comparison below fails.
                if (auto* label = Find<QLabel>(&dialog, "L_Source"); label && label->isVisible())
                    source = label->text();
            }
            return int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        QCOMPARE(source, QStringLiteral("连接不到终端 3[Gone]，显示的是设置文件中保存的参数"));
        QCOMPARE(shown.value(0), QStringLiteral("E_Sleep=") + sleep);
        QCOMPARE(shown.value(12), QStringLiteral("E_Wiegand=0"));
        // Exactly one pane line is expected: the connection failure, naming the address that was
        // tried.
        QCOMPARE(session.paneLines(),
                 QStringList{QStringLiteral("3[Gone]连接不到机器（请检查地址 %1、网线和终端电源）")
                                 .arg(m_goneAddress)});
        // Row 2 of the reached column must read "0" after the failed connection.
        QCOMPARE(session.reachedColumn().value(2), QStringLiteral("0"));
    }

    // A value out of its range is refused with a notice naming the field; nothing is sent and
    // the dialog stays open for a correction.
    void parametersRefusedOutOfRange_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        // Each value lies just above the range named in its label: sleep 251 against 250, volume 6
        // against 5, alarm 5001 against 5000, lock 16 against 15. Repeat 300 and area 255 exceed
        // 250 and 254.
        QTest::newRow("sleep") << "E_Sleep"
                               << "251"
                               << "休眠时间(0-250 分钟)";
        QTest::newRow("volume") << "E_vol"
                                << "6"
                                << "音量(0-5)";
        QTest::newRow("record alarm") << "E_Record"
                                      << "5001"
                                      << "记录报警阈值(0-5000)";
        QTest::newRow("lock delay") << "E_Locktime"
                                    << "16"
                                    << "锁控延时(0-15 秒)";
        QTest::newRow("repeat interval") << "E_Space"
                                         << "300"
                                         << "重复考勤的时间间隔(0-250 分钟)";
        QTest::newRow("Wiegand area") << "E_wghead"
                                      << "255"
                                      << "固定韦根区号(0-254)";
    }
    void parametersRefusedOutOfRange() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, named);
        test::Session session(m_folder);
        // Read writes are not counted by SettingsWrites, so the baseline can be taken before the
        // dialog loads its values.
        const qsizetype before = received(301);
        bool stayedOpen = false;
        session.window->parametersCommand()->setDialogRunner([&](QDialog& dialog) {
            if (!WaitShown(dialog, Find<QPushButton>(&dialog, "S_OK")))
                return int(QDialog::Rejected);
            // Mode 2 enables E_wghead, so the "Wiegand area" row types into an editable field and
            // reaches validation.
            Find<QComboBox>(&dialog, "E_Wiegand")->setCurrentIndex(2);
            dialog.findChild<QLineEdit*>(field)->setText(value);
            stayedOpen = StaysOpenAfterOk(dialog);
            return int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        QVERIFY(stayedOpen);
        checkRefusedWithNotice(session, named, before);
    }

    // Values a terminal reports out of range are shown as it reported them, never changed to
    // something it did not hold, and refused like a value typed out of range; the dialog says
    // which terminal they came from.
    void parametersReportedOutOfRange_data() {
        QTest::addColumn<QByteArray>("block1");
        QTest::addColumn<QByteArray>("block2");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("named");
        // Precision, Wiegand area and mode, work code, real time, template update, bell, lock
        // delay, the record alarm's three bytes, repeat interval.
        const auto block2 = [](const char* precision, const char* alarm) {
            return QByteArray::fromHex(QByteArray(precision) + "000000000100" + "05" + alarm +
                                       "05");
        };
        // The volume row differs from this block in a single byte, 0c, which that row expects to
        // be shown as 12.
        const QByteArray block1 = QByteArray::fromHex("0000000a03ff00ff");
        QTest::newRow("volume 12")
            << QByteArray::fromHex("0000000a0cff00ff") << block2("01", "0003e8") << "E_vol"
            << "12"
            << "音量(0-5)";
        QTest::newRow("record alarm 10000") << block1 << block2("01", "002710") << "E_Record"
                                            << "10000"
                                            << "记录报警阈值(0-5000)";
        QTest::newRow("precision 7") << block1 << block2("07", "0003e8") << "E_ver"
                                     << "7"
                                     << "比对精度";
        QTest::newRow("15-digit password")
            << QByteArray::fromHex("f012340a03ff00ff") << block2("01", "0003e8") << "E_pass"
            << "000000000004660"
            << "通讯密码(0-999999)";
    }
    void parametersReportedOutOfRange() {
        QFETCH(QByteArray, block1);
        QFETCH(QByteArray, block2);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, named);
        // A copy of the shared terminal's state, taken so its blocks can be put back once the
        // dialog is done.
        const sim::SimTerminalState held = *m_sim->state(301);
        m_sim->updateState(301, [&](sim::SimTerminalState& state) {
            state.parameterBlock1 = block1;
            state.settings.parameterBlock2 = block2;
        });
        test::Session session(m_folder);
        const qsizetype before = received(301);
        QString value;
        QString source;
        bool stayedOpen = false;
        session.window->parametersCommand()->setDialogRunner([&](QDialog& dialog) {
            if (!WaitShown(dialog, Find<QPushButton>(&dialog, "S_OK")))
                return int(QDialog::Rejected);
            // A field may be an edit or a list; for a list the row compares the text shown, not
            // the index.
            QWidget* widget = dialog.findChild<QWidget*>(field);
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                value = edit->text();
            else if (auto* list = qobject_cast<QComboBox*>(widget))
                value = list->currentText();
            if (auto* label = Find<QLabel>(&dialog, "L_Source"); label && label->isVisible())
                source = label->text();
            stayedOpen = StaysOpenAfterOk(dialog);
            return int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        // Restored before the assertions, because a failing QCOMPARE would otherwise leave
        // out-of-range blocks for later tests.
        m_sim->updateState(301, [&](sim::SimTerminalState& state) {
            state.parameterBlock1 = held.parameterBlock1;
            state.settings.parameterBlock2 = held.settings.parameterBlock2;
        });
        QCOMPARE(value, shown);
        // The source names terminal 1, whose values are shown, even though the values are out of
        // range.
        QCOMPARE(source, QStringLiteral("显示的是终端 1[Hall] 的参数"));
        QVERIFY(stayedOpen);
        checkRefusedWithNotice(session, named, before);
    }

    // The feature profile disables what such terminals lack; the area code follows the Wiegand
    // mode wherever the mode can be chosen; the defaults button fills its own values.
    void parametersProfileAndDefaults_data() {
        // The device type is passed straight to the dialog constructor; each row lists the fields
        // it expects disabled.
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("all features") << 0 << QStringList{};
        QTest::newRow("no fingerprints") << 1 << QStringList{"E_Update"};
        QTest::newRow("no work code or bell") << 2 << QStringList{"E_Workcode", "E_Ring"};
        QTest::newRow("no door") << 3
                                 << QStringList{"E_Workcode", "E_Ring", "E_Wiegand", "E_wghead",
                                                "E_Locktime"};
    }
    void parametersProfileAndDefaults() {
        QFETCH(int, deviceType);
        QFETCH(QStringList, disabled);
        // Built without a window or terminal; the test never clicks OK, so the second argument is
        // not exercised here.
        ui::ParametersDialog dialog(deviceType, [](const auto&, auto) { return false; });
        dialog.show();
        dialog.showParameters(settings::FileDefaultParameters());
        // Mode 2 would enable E_wghead, so the area code stays off only where the profile disables
        // it, as in the "no door" row.
        Find<QComboBox>(&dialog, "E_Wiegand")->setCurrentIndex(2);
        QStringList off;
        for (const char* name :
             {"E_Sleep", "E_vol", "E_DTFormat", "E_TTFormat", "E_ver", "E_Record", "E_Space",
              "E_Workcode", "E_Ring", "E_Update", "E_Wiegand", "E_wghead", "E_Locktime"}) {
            auto* field = Find<QWidget>(&dialog, name);
            // Each field's caption is named "Lbl_" followed by the field's object name, and its
            // enabled state must match the field's.
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("Lbl_") + field->objectName());
            QCOMPARE(label->isEnabled(), !disabled.contains(field->objectName()));
            if (!field->isEnabled())
                off << field->objectName();
        }
        // `off` collects names in loop order, so each row's `disabled` list has to follow that
        // same order.
        QCOMPARE(off, disabled);
        // Any value other than the default works here; the defaults button has to replace it.
        Find<QLineEdit>(&dialog, "E_Space")->setText(QStringLiteral("9"));
        Find<QPushButton>(&dialog, "S_default")->click();
        QCOMPARE(dialog.parameters(), settings::ButtonDefaultParameters());
        QCOMPARE(Find<QLineEdit>(&dialog, "E_Space")->text(), QStringLiteral("0"));
        QCOMPARE(Find<QLineEdit>(&dialog, "E_wghead")->isEnabled(), false);
    }

    // The network block of the highlighted terminal; only the ticked addresses change, an
    // invalid one is refused before anything is sent, and the registry follows the terminal.
    void networkReadWriteReadBack() {
        QStringList faults; // checked inside the dialogs
        // Held in an optional so the session can be destroyed and built again partway through,
        // around registerTerminals.
        std::optional<test::Session> session(std::in_place, m_folder);
        // Highlights row 0, which is terminal 1, and emits the list's context-menu signal instead
        // of right-clicking. Only the action is needed, so the menu is hidden again before the
        // action is triggered.
        const auto popUpNetwork = [&] {
            ui::TerminalArea& area = session->window->terminalArea();
            QTreeView* list = area.list();
            list->setCurrentIndex(list->model()->index(0, 0));
            QMetaObject::invokeMethod(list, "customContextMenuRequested",
                                      Q_ARG(QPoint, QPoint(5, 5)));
            QAction* entry = area.popUpMenu()->findChild<QAction*>(QStringLiteral("S_Setlan"));
            area.popUpMenu()->hide();
            QVERIFY(test::WaitEnabled(entry));
            entry->trigger();
        };
        const qsizetype before = received(301);
        QStringList shown;
        QStringList afterRefusal;
        // No WaitShown here: the runner reads the address edits as soon as the dialog is shown.
        session->window->networkCommand()->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            shown = ShownAddresses(&dialog);
            // The addresses stay disabled until their check box is ticked; the MAC box CB4 cannot
            // be ticked at all.
            for (const char* name : kAddressEdits)
                Expect(faults, !Find<QLineEdit>(&dialog, name)->isEnabled(),
                       QString::fromLatin1(name));
            Expect(faults, !Find<QCheckBox>(&dialog, "CB4")->isEnabled(),
                   QStringLiteral("MAC box enabled"));
            Expect(faults, !Find<QCheckBox>(&dialog, "CB5")->isVisible(),
                   QStringLiteral("server box shown"));
            Expect(faults, CutCaptions(&dialog).isEmpty(), QStringLiteral("captions cut"));
            Expect(faults, test::SaveShot(&dialog, QStringLiteral("dialog-network-zh")),
                   QStringLiteral("screenshot"));
            Find<QCheckBox>(&dialog, "CB1")->setChecked(true);
            // 300 is outside 0 to 255, so OK must show an "invalid IP" notice and send nothing;
            // the prompts and the write count are recorded at that moment.
            Find<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("192.168.1.300"));
            Find<QPushButton>(&dialog, "S_OK")->click();
            afterRefusal = session->prompter.asked;
            afterRefusal << QString::number(writesSince(301, before));
            // The address stays, typed with a leading zero the registry does not keep: the
            // resolver would read it as octal. Gateway and mask change.
            Find<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("192.168.001.201"));
            Find<QCheckBox>(&dialog, "CB2")->setChecked(true);
            Find<QLineEdit>(&dialog, "Edit2")->setText(QStringLiteral("192.168.1.254"));
            Find<QCheckBox>(&dialog, "CB3")->setChecked(true);
            Find<QLineEdit>(&dialog, "Edit3")->setText(QStringLiteral("255.255.0.0"));
            Find<QPushButton>(&dialog, "S_OK")->click();
            return WaitClosed(dialog) ? dialog.result() : int(QDialog::Rejected);
        });
        // The network command finishes after the action's handler returns, so the test waits on
        // its finished signal.
        QSignalSpy finished(session->window->networkCommand(), &ui::NetworkCommand::finished);
        popUpNetwork();
        QVERIFY(finished.wait(kJobTimeoutMs));
        QCOMPARE(faults, QStringList{});
        QCOMPARE(shown, (QStringList{"192.168.1.201", "192.168.1.1", "255.255.255.0",
                                     "00-17-61-00-01-2D"}));
        QCOMPARE(afterRefusal, (QStringList{"notice:输入的IP不合法！", "0"}));
        QCOMPARE(session->prompter.asked.last(),
                 QStringLiteral("notice:设置网络参数成功，需要重新启动考勤机！"));
        QTRY_VERIFY_WITH_TIMEOUT(
            session->paneLines().contains(QStringLiteral("1[Hall]设置网络参数成功")),
            kJobTimeoutMs);
        // Decodes what the simulator now holds: gateway and mask have changed, while the MAC and
        // the terminal's TCP port are kept.
        const auto block = settings::NetworkBlock::Decode(m_sim->state(301)->settings.network);
        QVERIFY(block);
        QCOMPARE(block->gateway(), QStringLiteral("192.168.1.254"));
        QCOMPARE(block->subnetMask(), QStringLiteral("255.255.0.0"));
        QCOMPARE(block->macAddress(), QStringLiteral("00-17-61-00-01-2D"));
        QCOMPARE(block->port(), settings::kTerminalTcpPort);
        // The terminal is now to be found at its own address, in the registry and the list.
        QVERIFY(session->window->commandEngine()->waitIdle(kJobTimeoutMs));
        // Both the list item and the registry hold the address without its leading zero.
        QCOMPARE(session->window->terminalArea().model().items()[0].subItem(app::SubItemAddress),
                 QStringLiteral("192.168.1.201"));
        QCOMPARE(app::StoredNetworkAddress(*session->context->database, QStringLiteral("1")),
                 QStringLiteral("192.168.1.201"));

        // Back at the simulator's address, the next opening shows what was written.
        session.reset();
        registerTerminals();
        session.emplace(m_folder);
        session->window->networkCommand()->setDialogRunner([&](QDialog& dialog) {
            shown = ShownAddresses(&dialog);
            return int(QDialog::Rejected);
        });
        QSignalSpy again(session->window->networkCommand(), &ui::NetworkCommand::finished);
        popUpNetwork();
        QVERIFY(again.wait(kJobTimeoutMs));
        QCOMPARE(shown, (QStringList{"192.168.1.201", "192.168.1.254", "255.255.0.0",
                                     "00-17-61-00-01-2D"}));
    }

    // A block the terminal refuses keeps the dialog open with its notice and leaves the
    // registry as it was. The write follows the read at once, also when releasing the read
    // takes a while (the terminal's health row waits for another writer of the database).
    void networkWriteRefused_data() {
        QTest::addColumn<bool>("slowRelease");
        QTest::newRow("prompt release") << false;
        QTest::newRow("slow release") << true;
    }
    void networkWriteRefused() {
        QFETCH(bool, slowRelease);
        // In the slow row, a second thread holds a write transaction for kSlowReleaseMs. It opens
        // its own connection, because a Qt SQL connection may only be used from the thread that
        // created it.
        std::unique_ptr<QThread> writer;
        if (slowRelease) {
            const QString connection = app::LoadSystemSettings(m_folder).DBConnection;
            writer.reset(QThread::create([connection, folder = m_folder] {
                auto opened = app::OpenDatabase(connection, folder);
                // When opening fails, the thread simply ends, and the row then runs like the
                // prompt one.
                if (!opened.ok())
                    return;
                QSqlQuery hold(opened.connection->database());
                hold.exec(QStringLiteral("BEGIN IMMEDIATE"));
                QThread::msleep(kSlowReleaseMs);
                hold.exec(QStringLiteral("COMMIT"));
            }));
        }
        QStringList faults; // checked inside the dialog
        sim::FaultPlan refusing;
        refusing.refusedCommand = protocol::Command::WriteNetworkParameters;
        // Terminal 302 answers the network write with a refusal; the read that fills the dialog
        // still succeeds.
        m_sim->setFaults(302, refusing);
        test::Session session(m_folder);
        QTreeView* list = session.window->terminalArea().list();
        // Row 1 is terminal 2 "Yard", the terminal that refuses.
        list->setCurrentIndex(list->model()->index(1, 0));
        QStringList noticesWhileOpen;
        session.window->networkCommand()->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            Find<QCheckBox>(&dialog, "CB2")->setChecked(true);
            Find<QLineEdit>(&dialog, "Edit2")->setText(QStringLiteral("192.168.1.9"));
            auto* ok = Find<QPushButton>(&dialog, "S_OK");
            // The notice must arrive while the dialog is still open, and OK must be enabled again
            // afterwards.
            ok->click();
            Expect(
                faults,
                QTest::qWaitFor([&] { return !session.prompter.asked.isEmpty(); }, kJobTimeoutMs),
                QStringLiteral("no notice"));
            noticesWhileOpen = session.prompter.asked;
            Expect(faults, dialog.isVisible() && ok->isEnabled(), QStringLiteral("closed"));
            return int(QDialog::Rejected);
        });
        QSignalSpy finished(session.window->networkCommand(), &ui::NetworkCommand::finished);
        // Started just before the action, so the lock is held while the read completes and is
        // being released.
        if (writer)
            writer->start();
        auto* setNetwork = session.window->terminalArea().popUpMenu()->findChild<QAction*>(
            QStringLiteral("S_Setlan"));
        // The action is taken from the pop-up menu without showing it.
        QVERIFY(test::WaitEnabled(setNetwork));
        setNetwork->trigger();
        QVERIFY(finished.wait(kJobTimeoutMs));
        if (writer)
            QVERIFY(writer->wait(kJobTimeoutMs));
        QCOMPARE(faults, QStringList{});
        QVERIFY2(noticesWhileOpen == QStringList{"notice:设置网络参数失败！"},
                 qPrintable(session.prompter.asked.join(u'|') + QStringLiteral(" / ") +
                            session.paneLines().join(u'|')));
        QTRY_VERIFY_WITH_TIMEOUT(
            session.paneLines().contains(QStringLiteral("2[Yard]设置网络参数失败")), kJobTimeoutMs);
        // After the refusal, the registry still holds the simulator endpoint for terminal 2.
        QCOMPARE(app::StoredNetworkAddress(*session.context->database, QStringLiteral("2")),
                 m_endpoints[1]);
        QCOMPARE(session.reachedColumn().value(1), QStringLiteral("0"));
    }

    // The list read from the first checked terminal fills the table; edits are stored as made
    // and the list goes to every checked terminal; with none checked nothing is sent.
    void statusListReadWriteReadBack() {
        QStringList faults; // checked inside the dialogs
        m_sim->updateState(301, [](sim::SimTerminalState& state) {
            // Only two names are stored; the dialog shows the remaining rows by their numbers.
            state.settings.statusList =
                settings::EncodeStatusList({QStringLiteral("上班"), QStringLiteral("下班")});
        });
        test::Session session(m_folder);
        ui::StatusListCommand* command = session.window->statusListCommand();
        QVERIFY(command);
        QAction* entry = session.window->ribbon().menuEntry(QStringLiteral("S_State"));
        QVERIFY(entry->isEnabled());
        QStringList shown;
        // Collects the text column of each row of the grid, in order.
        const auto texts = [](QWidget* dialog) {
            QStringList column;
            auto* grid = Find<QTableView>(dialog, "cxGrid1");
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                column << grid->model()
                              ->index(row, ui::StatusListDialog::kTextColumn)
                              .data()
                              .toString();
            return column;
        };
        command->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            // S_Get is hidden but can still be clicked in code; the click reads the list, and the
            // first prompt is its success notice.
            Expect(faults, !Find<QPushButton>(&dialog, "S_Get")->isVisible(),
                   QStringLiteral("S_Get shown"));
            Find<QPushButton>(&dialog, "S_Get")->click();
            if (!QTest::qWaitFor([&] { return !session.prompter.asked.isEmpty(); }, kJobTimeoutMs))
                return int(QDialog::Rejected);
            shown = texts(&dialog);
            Expect(faults, CutCaptions(&dialog).isEmpty(), QStringLiteral("captions cut"));
            Expect(faults, !Find<QTableView>(&dialog, "cxGrid1")->verticalScrollBar()->isVisible(),
                   QStringLiteral("rows scroll"));
            Expect(faults, test::SaveShot(&dialog, QStringLiteral("dialog-status-list-zh")),
                   QStringLiteral("screenshot"));
            auto* model = Find<QTableView>(&dialog, "cxGrid1")->model();
            // Row 2 gets a new name, row 3 a 12-byte name, and row 2 a three-character code.
            model->setData(model->index(2, ui::StatusListDialog::kTextColumn),
                           QStringLiteral("加班"));
            model->setData(model->index(3, ui::StatusListDialog::kTextColumn),
                           QStringLiteral("ABCDEFGHIJKL"));
            model->setData(model->index(2, ui::StatusListDialog::kCharColumn),
                           QStringLiteral("OTX"));
            // Twelve bytes would lose their end on the terminal: refused, nothing sent, and the
            // dialog stays for the correction.
            Find<QPushButton>(&dialog, "S_Set")->click();
            // Two prompts are expected by now: the read's success notice and this refusal.
            Expect(faults, dialog.isVisible() && session.prompter.asked.size() == 2,
                   QStringLiteral("12-byte name not refused"));
            // Ten bytes fit, so the second S_Set click sends the list and closes the dialog.
            model->setData(model->index(3, ui::StatusListDialog::kTextColumn),
                           QStringLiteral("ABCDEFGHIJ"));
            Find<QPushButton>(&dialog, "S_Set")->click();
            return WaitClosed(dialog) ? dialog.result() : int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(entry));
        entry->trigger();
        QCOMPARE(faults, QStringList{});
        QCOMPARE(session.prompter.asked.value(0), QStringLiteral("notice:获取终端状态列表成功！"));
        QCOMPARE(session.prompter.asked.value(1),
                 QStringLiteral("notice:状态3的名称“ABCDEFGHIJKL”终端无法完整保存(最多10字节，"
                                "只能用GBK字符)，状态列表未发送"));
        // 16 rows: the two stored names, then "2" to "15" for the rows the terminal left unnamed.
        QStringList expected{"上班", "下班"};
        for (int s = 2; s < 16; ++s)
            expected << QString::number(s);
        QCOMPARE(shown, expected);
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
        const QStringList sent{"上班", "下班", "加班", "ABCDEFGHIJ"};
        // Both checked terminals hold the same four names.
        for (std::uint32_t serial : {301U, 302U})
            QCOMPARE(settings::DecodeStatusList(m_sim->state(serial)->settings.statusList), sent);
        QTRY_VERIFY_WITH_TIMEOUT(
            session.paneLines().contains(QStringLiteral("2[Yard]设置终端状态列表成功")),
            kJobTimeoutMs);
        // The window's table follows the edits, the character cut to what the column holds.
        const app::StatusEntry* overtime = session.context->statuses->entry(2);
        QCOMPARE(overtime->statusText, QStringLiteral("加班"));
        // "OTX" is cut to "OT", the length the window's status table keeps.
        QCOMPARE(overtime->statusChar, QStringLiteral("OT"));

        // Nothing checked: the apply button sends nothing.
        session.window->terminalArea().model().setAllChecked(false);
        session.prompter.asked.clear();
        const qsizetype before = received(302);
        command->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            shown = texts(&dialog);
            Find<QPushButton>(&dialog, "S_Set")->click();
            // A row lost meanwhile by other means is back once the dialog closes.
            QSqlQuery(session.context->database->database())
                .exec(QStringLiteral("Delete from Status where Statusid=2"));
            return int(QDialog::Rejected);
        });
        QVERIFY(test::WaitEnabled(entry));
        entry->trigger();
        // The dialog opens with the list as it was last written.
        QCOMPARE(shown.mid(0, 4), sent);
        QCOMPARE(session.prompter.asked, QStringList{"notice:尚未选择考勤机！"});
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
        QCOMPARE(writesSince(302, before), 0);
        // Back with the default a new row gets: status 2 by its meaning.
        QCOMPARE(session.context->statuses->entry(2)->statusText, QStringLiteral("外出"));
        // EnsureStatusRows returns the table after making sure every row is there; the re-created
        // row's code is "2".
        QCOMPARE(app::EnsureStatusRows(*session.context->database).table->entry(2)->statusChar,
                 QStringLiteral("2"));
    }

    // In English every caption of the three dialogs is shown whole.
    void dialogsInEnglish() {
        QStringList faults; // checked inside the dialogs
        test::Session session(m_folder);
        // Switched to English for this test only; cleanup switches back to empty texts.
        session.window->changeLanguage(QStringLiteral("English"));
        QStringList titles;
        QStringList sources; // of the parameters, once read
        // Returns one runner per dialog. `name` is copied, because the runner outlives this call;
        // the lists are captured by reference.
        const auto shoot = [&](const QString& name) {
            return [&titles, &faults, &sources, name](QDialog& dialog) {
                dialog.show();
                // A fixed 300 ms wait gives the layout time to settle before titles and caption
                // widths are read.
                QTest::qWait(300);
                titles << dialog.windowTitle();
                // `sources` gets an entry only from dialogs that have an L_Source label; the final
                // check expects exactly one.
                if (auto* source = Find<QLabel>(&dialog, "L_Source")) {
                    auto* ok = Find<QPushButton>(&dialog, "S_OK");
                    const bool loaded =
                        QTest::qWaitFor([ok] { return ok->isEnabled(); }, kJobTimeoutMs);
                    sources << (loaded && source->isVisible() ? source->text() : QString());
                }
                const QStringList cut = CutCaptions(&dialog);
                Expect(faults, cut.isEmpty(), cut.join(u' '));
                Expect(faults, test::SaveShot(&dialog, name), QStringLiteral("screenshot"));
                return int(QDialog::Rejected);
            };
        };
        session.window->parametersCommand()->setDialogRunner(
            shoot(QStringLiteral("dialog-parameters-en")));
        session.window->networkCommand()->setDialogRunner(
            shoot(QStringLiteral("dialog-network-en")));
        session.window->statusListCommand()->setDialogRunner(
            shoot(QStringLiteral("dialog-status-list-en")));
        // The three dialogs are opened three ways: parameters through the S_Set button, network by
        // calling start(0) directly, and statuses through the ribbon's S_State entry.
        QVERIFY(test::WaitEnabled(session.button("S_Set")));
        QTest::mouseClick(session.button("S_Set"), Qt::LeftButton);
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
        QSignalSpy finished(session.window->networkCommand(), &ui::NetworkCommand::finished);
        QVERIFY(session.window->networkCommand()->start(0));
        QVERIFY(finished.wait(kJobTimeoutMs));
        QVERIFY(test::WaitEnabled(session.window->ribbon().menuEntry(QStringLiteral("S_State"))));
        session.window->ribbon().menuEntry(QStringLiteral("S_State"))->trigger();
        QCOMPARE(faults, QStringList{});
        // The titles are listed in the order the dialogs were opened.
        QCOMPARE(titles, (QStringList{"Terminal Parameters", "Terminal Network Settings",
                                      "Attendance Statuses"}));
        QCOMPARE(sources, QStringList{"Values read from terminal 1[Hall]"});
    }
};

// The class is declared in this .cpp, so the moc output included below is needed for Q_OBJECT and
// the test slots.
QTEST_MAIN(TestParametersNetworkStatus)
#include "test_parameters_network_status.moc"
