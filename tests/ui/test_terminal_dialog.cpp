// The terminal dialog over a real SQLite registry: what it proposes, what it stores, what it
// refuses and says, and how the language relabels it.
#include "DialogFixture.h"
#include "app/FormTexts.h"
#include "app/LanguageTexts.h"
#include "app/TerminalDialog.h"
#include "app/TerminalRegistry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tavrel;

namespace {

// The notice expected whenever number, serial or name is left empty, as the "no number", "no
// serial" and "no name" rows show. It is compared exactly against what the recorder caught.
const QString kIncomplete = QStringLiteral("终端信息输入不完整！");
// The notice expected when the number or the serial is already held by another stored terminal. It
// applies both when adding and when changing.
const QString kExists = QStringLiteral("机器编号或机器序号已经存在！");

// Builds a network-linked input whose name and last address octet both follow the number, so
// number 5 gives "Gate 5" and an address ending in 5. The serial is passed separately so a test
// can make the number and the serial clash independently.
app::TerminalInput NetworkTerminal(int number, qint64 serial) {
    app::TerminalInput input;
    input.number = QString::number(number);
    input.serial = QString::number(serial);
    input.name = QStringLiteral("Gate %1").arg(number);
    input.linkMode = app::kLinkModeNetwork;
    input.ipAddress = QStringLiteral("192.168.1.%1").arg(number);
    return input;
}

// Reloads the whole registry and scans it for the client number. A failed load and an absent
// number both give nullopt, which is enough for checks that something was or was not stored.
std::optional<app::TerminalRecord> Stored(const app::DatabaseConnection& db,
                                          const QString& number) {
    const auto records = app::LoadTerminalRecords(db);
    if (!records)
        return std::nullopt;
    for (const auto& record : *records) {
        if (record.clientNumber == number)
            return record;
    }
    return std::nullopt;
}

// Finds a dialog child by object name and exact type. It yields null when either does not match,
// so callers that dereference the result directly depend on the dialog keeping these names.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// setText is used rather than typed keys, so the line edit's input filtering does not apply. That
// is how the rows get empty or unusual values into a field. A failed QVERIFY here returns only
// from this helper, though the failure is still recorded.
void Type(QWidget* dialog, const char* edit, const QString& text) {
    auto* field = Control<QLineEdit>(dialog, edit);
    QVERIFY(field);
    field->setText(text);
}

// A real mouse click on OK, so the dialog's own click handling decides whether to refuse, store or
// close.
void ClickOk(QWidget* dialog) {
    auto* ok = Control<QPushButton>(dialog, "S_OK");
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

// Every slot makes its own temporary program folder and database, so no case sees terminals stored
// by another.
class TestTerminalDialog : public QObject {
    Q_OBJECT

private slots:
    // With nothing stored, the dialog proposes 1 for number, serial and name, along with the first
    // group and the first state. The number field stays editable when adding.
    void proposesFirstTerminalOnEmptyRegistry() {
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        // The recorder is a temporary here; this case inspects no notices.
        ui::TerminalDialog dialog(*folder.db(), test::NoticeRecorder().function());
        for (const char* field : {"E_ID", "E_SID", "E_Name"})
            QCOMPARE(Control<QLineEdit>(&dialog, field)->text(), QStringLiteral("1"));
        QCOMPARE(Control<QComboBox>(&dialog, "E_Group")->currentText(), QStringLiteral("第1组"));
        QCOMPARE(Control<QComboBox>(&dialog, "E_ZT")->currentText(), QStringLiteral("实际状态"));
        QVERIFY(Control<QLineEdit>(&dialog, "E_ID")->isEnabled());
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("TerminalDialog")));
    }

    // Typing "12a-3 " must leave "123", so the letter, the minus and the space are each refused
    // keystroke by keystroke. The field is cleared first, or the proposed 1 would prefix the
    // result.
    void numberFieldsTakeDigitsOnly() {
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        ui::TerminalDialog dialog(*folder.db(), test::NoticeRecorder().function());
        for (const char* name : {"E_ID", "E_SID"}) {
            auto* field = Control<QLineEdit>(&dialog, name);
            field->clear();
            QTest::keyClicks(field, QStringLiteral("12a-3 "));
            QCOMPARE(field->text(), QStringLiteral("123"));
        }
    }

    // Each row runs against a registry already holding terminal 5 with serial 5005. An empty
    // notice means the add must succeed and close the dialog.
    void addRefusesOrStores_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice"); // empty: stored and closed
        QTest::newRow("new terminal") << "6"
                                      << "6006"
                                      << "Hall" << QString();
        QTest::newRow("no number") << ""
                                   << "6006"
                                   << "Hall" << kIncomplete;
        QTest::newRow("no serial") << "6"
                                   << ""
                                   << "Hall" << kIncomplete;
        QTest::newRow("no name") << "6"
                                 << "6006"
                                 << "" << kIncomplete;
        // The number 5 and, in the next row, the serial 5005 collide with the preloaded terminal,
        // while the other value is free.
        QTest::newRow("number taken") << "5"
                                      << "6006"
                                      << "Hall" << kExists;
        QTest::newRow("serial taken") << "6"
                                      << "5005"
                                      << "Hall" << kExists;
    }
    void addRefusesOrStores() {
        QFETCH(QString, number);
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        // Preloads the terminal that the "taken" rows clash with.
        QVERIFY(app::AddTerminal(*folder.db(), NetworkTerminal(5, 5005)).ok());

        test::NoticeRecorder notices;
        ui::TerminalDialog dialog(*folder.db(), notices.function());
        // Showing the dialog is needed so that isVisible can tell a dialog that closed from one
        // that stayed open.
        dialog.show();
        Type(&dialog, "E_ID", number);
        Type(&dialog, "E_SID", serial);
        Type(&dialog, "E_Name", name);
        // Group index 3, state index 2, the RS485 choice and port list index 2 come back as
        // floorId 3, recStatus 2 and ipAddress "3". So for an RS485 terminal the chosen port
        // number is stored in the address field.
        Control<QComboBox>(&dialog, "E_Group")->setCurrentIndex(3);
        Control<QComboBox>(&dialog, "E_ZT")->setCurrentIndex(2);
        QTest::mouseClick(Control<QRadioButton>(&dialog, "RB3"), Qt::LeftButton);
        Control<QComboBox>(&dialog, "E_Com2")->setCurrentIndex(2);
        ClickOk(&dialog);

        const auto records = app::LoadTerminalRecords(*folder.db());
        QVERIFY(records);
        // Refused: exactly one notice, the dialog stays open with no stored record, and the
        // registry still holds only the preloaded terminal.
        if (!notice.isEmpty()) {
            QCOMPARE(notices.texts(), QStringList{notice});
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.storedRecord());
            QCOMPARE(records->size(), std::size_t(1));
            return;
        }
        // Stored: no notice, and the dialog is closed as Accepted. Its storedRecord must equal
        // what the registry reads back, not just what was typed.
        QVERIFY(notices.texts().isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const auto stored = Stored(*folder.db(), number);
        QVERIFY(stored);
        QCOMPARE(dialog.storedRecord(), stored);
        QCOMPARE(stored->clientid, serial);
        QCOMPARE(stored->clientName, name);
        QCOMPARE(stored->floorId, 3);
        QCOMPARE(stored->recStatus, 2);
        QCOMPARE(stored->linkMode, app::kLinkModeRs485);
        QCOMPARE(stored->ipAddress, QStringLiteral("3"));
        QCOMPARE(stored->baudrate, QString::fromLatin1(app::kRs485BaudrateCode));
    }

    // The resolver reads a leading zero as octal, a terminal's network block as decimal: the
    // address is stored in the decimal spelling, and one that is no address is refused.
    void networkAddressKeptAsTerminalsReadIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("leading zeros") << "010.000.000.008"
                                       << "10.0.0.8";
        QTest::newRow("leading zeros and a port") << "192.168.001.020:05011"
                                                  << "192.168.1.20:5011";
        QTest::newRow("octet above 255") << "10.0.0.300"
                                         << "";
        QTest::newRow("host name") << "gate-07.example"
                                   << "gate-07.example";
    }
    // The network choice is clicked before the address is typed so E_IP is the field in use. A
    // refused address yields the registry's BadAddress message, not one of the dialog's own
    // notices.
    void networkAddressKeptAsTerminalsReadIt() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        test::NoticeRecorder notices;
        ui::TerminalDialog dialog(*folder.db(), notices.function());
        dialog.show();
        Type(&dialog, "E_ID", QStringLiteral("4"));
        Type(&dialog, "E_SID", QStringLiteral("4004"));
        Type(&dialog, "E_Name", QStringLiteral("Dock"));
        QTest::mouseClick(Control<QRadioButton>(&dialog, "RB2"), Qt::LeftButton);
        Type(&dialog, "E_IP", typed);
        ClickOk(&dialog);
        const auto record = Stored(*folder.db(), QStringLiteral("4"));
        if (stored.isEmpty()) {
            QCOMPARE(notices.texts(),
                     QStringList{app::RegistryMessage({app::RegistryOutcome::BadAddress, {}, {}})});
            QVERIFY(dialog.isVisible());
            QVERIFY(!record);
            return;
        }
        QVERIFY(notices.texts().isEmpty());
        QVERIFY(record);
        QCOMPARE(record->ipAddress, stored);
    }

    void changeKeepsNumberAndRefusesAnotherTerminalsSerial() {
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        // Two network terminals, so terminal 1 can be given terminal 2's serial 1002 and be
        // refused.
        QVERIFY(app::AddTerminal(*folder.db(), NetworkTerminal(1, 1001)).ok());
        QVERIFY(app::AddTerminal(*folder.db(), NetworkTerminal(2, 1002)).ok());
        const auto before = Stored(*folder.db(), QStringLiteral("1"));
        QVERIFY(before);

        test::NoticeRecorder notices;
        // Passing a stored record opens the dialog for changing. The number field is then locked,
        // and the link choice and address are filled from the record.
        ui::TerminalDialog dialog(*folder.db(), *before, notices.function());
        QVERIFY(dialog.isChanging());
        QVERIFY(!Control<QLineEdit>(&dialog, "E_ID")->isEnabled());
        QVERIFY(Control<QRadioButton>(&dialog, "RB2")->isChecked());
        QCOMPARE(Control<QLineEdit>(&dialog, "E_IP")->text(), QStringLiteral("192.168.1.1"));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("TerminalDialog_change")));

        // Terminal 2's serial: refused with kExists, the dialog stays open, and terminal 1's
        // stored row is unchanged field for field.
        Type(&dialog, "E_SID", QStringLiteral("1002"));
        ClickOk(&dialog);
        QCOMPARE(notices.texts(), QStringList{kExists});
        QVERIFY(dialog.isVisible());
        QCOMPARE(Stored(*folder.db(), QStringLiteral("1")), before);

        Type(&dialog, "E_SID", QStringLiteral("1111"));
        Type(&dialog, "E_Name", QStringLiteral("Back door"));
        QTest::mouseClick(Control<QRadioButton>(&dialog, "RB3"), Qt::LeftButton);
        Control<QComboBox>(&dialog, "E_Com2")->setCurrentIndex(2);
        ClickOk(&dialog);
        // Still one notice, the earlier refusal's, so the successful change adds none.
        QCOMPARE(notices.texts().size(), 1);
        QVERIFY(!dialog.isVisible());
        const auto after = Stored(*folder.db(), QStringLiteral("1"));
        QVERIFY(after);
        QCOMPARE(dialog.storedRecord(), after);
        QCOMPARE(after->clientid, QStringLiteral("1111"));
        QCOMPARE(after->clientName, QStringLiteral("Back door"));
        QCOMPARE(after->linkMode, app::kLinkModeRs485);
        QCOMPARE(after->ipAddress, QStringLiteral("3"));
    }

    // A terminal stored on a port the list does not offer keeps that port when changed.
    void changeKeepsPortBeyondOfferedOnes() {
        // Port 12 is beyond the offered ports, yet the list shows COM12 on opening. An unchanged
        // OK then stores a record equal to the one read before.
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        auto input = NetworkTerminal(1, 1001);
        input.linkMode = app::kLinkModeRs485;
        input.comPort = 12;
        QVERIFY(app::AddTerminal(*folder.db(), input).ok());
        const auto before = Stored(*folder.db(), QStringLiteral("1"));
        QVERIFY(before);
        test::NoticeRecorder notices;
        ui::TerminalDialog dialog(*folder.db(), *before, notices.function());
        QCOMPARE(Control<QComboBox>(&dialog, "E_Com2")->currentText(), QStringLiteral("COM12"));
        dialog.show();
        ClickOk(&dialog);
        QVERIFY(notices.texts().isEmpty());
        QCOMPARE(Stored(*folder.db(), QStringLiteral("1")), before);
    }

    // Whether clicking the network choice refills E_IP from the registry for the typed number.
    // Only a number stored as a network terminal gives its address; a terminal moved to RS485, an
    // unknown number 7 and an empty number all leave it empty.
    void networkChoiceRefillsStoredAddress_data() {
        QTest::addColumn<int>("storedLink");
        QTest::addColumn<QString>("typedNumber");
        QTest::addColumn<QString>("address");
        QTest::newRow("network terminal") << app::kLinkModeNetwork << "1"
                                          << "192.168.1.1";
        QTest::newRow("moved to RS485") << app::kLinkModeRs485 << "1"
                                        << "";
        QTest::newRow("unknown number") << app::kLinkModeNetwork << "7"
                                        << "";
        QTest::newRow("no number") << app::kLinkModeNetwork << ""
                                   << "";
    }
    void networkChoiceRefillsStoredAddress() {
        QFETCH(int, storedLink);
        QFETCH(QString, typedNumber);
        QFETCH(QString, address);
        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        auto input = NetworkTerminal(1, 1001);
        QVERIFY(app::AddTerminal(*folder.db(), input).ok());
        // Turns terminal 1 into an RS485 terminal on port 3, so its number exists but has no
        // network address to refill.
        if (storedLink == app::kLinkModeRs485) {
            input.linkMode = app::kLinkModeRs485;
            input.comPort = 3;
            QVERIFY(app::ChangeTerminal(*folder.db(), input).ok());
        }
        // An adding dialog, so the refill comes from typing the number, not from a record passed
        // in.
        ui::TerminalDialog dialog(*folder.db(), test::NoticeRecorder().function());
        dialog.show();
        Type(&dialog, "E_ID", typedNumber);
        QTest::mouseClick(Control<QRadioButton>(&dialog, "RB2"), Qt::LeftButton);
        QVERIFY(Control<QRadioButton>(&dialog, "RB2")->isChecked());
        QCOMPARE(Control<QLineEdit>(&dialog, "E_IP")->text(), address);
    }

    void languageFileRelabelsDialog() {
        test::BuiltInLanguageGuard guard;
        const auto english =
            app::LanguageTexts::load(QStringLiteral(TAVREL_LANG_DIR "/English.ini"));
        // On a failed load, the loader's error text is printed with the failure.
        QVERIFY2(english.texts, qPrintable(english.error));
        app::SetActiveLanguage(english.texts);

        test::TemporaryProgramFolder folder;
        QVERIFY(folder.db());
        auto input = NetworkTerminal(1, 1001);
        // With one terminal stored in floor 2, the adding dialog shows "Group 3" as its current
        // group. The list keeps kFloorCount entries under the English labels.
        input.floorId = 2;
        QVERIFY(app::AddTerminal(*folder.db(), input).ok());
        ui::TerminalDialog dialog(*folder.db(), test::NoticeRecorder().function());

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Terminal Management"));
        QCOMPARE(Control<QGroupBox>(&dialog, "GroupBox2")->title(),
                 QStringLiteral("Communication Mode"));
        QCOMPARE(Control<QLabel>(&dialog, "Lbl_E_SID")->text(), QStringLiteral("Serial No."));
        QCOMPARE(Control<QRadioButton>(&dialog, "RB2")->text(), QStringLiteral("Network"));
        QCOMPARE(Control<QPushButton>(&dialog, "S_Exit")->text(), QStringLiteral("&Cancel"));
        auto* group = Control<QComboBox>(&dialog, "E_Group");
        QCOMPARE(group->count(), app::kFloorCount);
        QCOMPARE(group->currentText(), QStringLiteral("Group 3"));
        QCOMPARE(Control<QComboBox>(&dialog, "E_ZT")->itemText(2), QStringLiteral("Off Duty"));
        // The window font also comes from the language file.
        QCOMPARE(dialog.font().family(), QStringLiteral("Tahoma"));
        // Controls without a key of their own keep their text.
        QCOMPARE(Control<QRadioButton>(&dialog, "RB3")->text(), QStringLiteral("RS485"));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("TerminalDialog_English")));
    }

    // A language without the dialog's section leaves the window as built.
    void missingSectionKeepsBuiltInTexts() {
        // A bare widget whose controls carry the dialog's object names. ApplyFormTexts for the
        // section NoSuchForm must leave the title, the label, the list's two entries and its
        // selection at index 1 untouched.
        QWidget form;
        form.setWindowTitle(QStringLiteral("终端"));
        auto* label = new QLabel(QStringLiteral("机器编号："), &form);
        label->setObjectName(QStringLiteral("Lbl_E_ID"));
        auto* list = new QComboBox(&form);
        list->setObjectName(QStringLiteral("E_Group"));
        list->addItems({QStringLiteral("第1组"), QStringLiteral("第2组")});
        list->setCurrentIndex(1);
        ui::ApplyFormTexts(&form, QStringLiteral("NoSuchForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("终端"));
        QCOMPARE(label->text(), QStringLiteral("机器编号："));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentIndex(), 1);
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTerminalDialog)
#include "test_terminal_dialog.moc"
