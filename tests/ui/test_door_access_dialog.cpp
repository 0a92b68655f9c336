// The door time zones and groups dialog opened with the ribbon button of the main window,
// writing to simulated terminals over TCP and keeping what it wrote in the terminal settings
// file.
#include "BellDoorMessageRig.h"
#include "app/InfoPane.h"
#include "protocol/CommandCodes.h"
#include "settings/BellDoorCommands.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

using namespace tavrel;
using test::kGate;
using test::kHall;
using test::kPlain;

namespace {

QComboBox* List(QDialog& dialog, const QString& name) {
    return dialog.findChild<QComboBox*>(name);
}

QTimeEdit* Picker(QDialog& dialog, int number) {
    return dialog.findChild<QTimeEdit*>(QStringLiteral("DateTimePicker%1").arg(number));
}

// The fourteen pickers as "HH:mm", Monday's start first.
QStringList Pickers(QDialog& dialog) {
    QStringList times;
    for (int number = 1; number <= 14; ++number)
        times << Picker(dialog, number)->time().toString(QStringLiteral("HH:mm"));
    return times;
}

// The four lists of the group, "" for no choice.
QStringList GroupLists(QDialog& dialog) {
    QStringList chosen;
    for (int k = 1; k <= 4; ++k)
        chosen << List(dialog, QStringLiteral("cbbGroup%1").arg(k))->currentText();
    return chosen;
}

// Presses an apply button and waits until the terminals are written.
bool Apply(QDialog& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([&] { return button->isEnabled(); }, test::kDialogJobTimeoutMs);
}

const QStringList kMidnights(14, QStringLiteral("00:00"));

} // namespace

class TestDoorAccessDialog : public QObject {
    Q_OBJECT

    test::BellDoorMessageRig m_rig;

    void openWithButton(test::Session& session, const test::DialogDrive& drive) {
        test::OpenWithRibbonButton(session, "S_SetGroup", drive);
    }

private slots:
    void initTestCase() {
        const QString error = m_rig.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() {
        QFile::remove(m_rig.machineInfoPath());
        m_rig.forgetCommands();
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            m_rig.simulator->updateState(serial, [](sim::SimTerminalState& state) {
                state.settings.doorZones.clear();
                state.settings.doorGroups.clear();
            });
    }

    // A zone and a group written to both terminals of the right model and kept in the file:
    // chosen again, they come back as written; a zone never written shows midnight throughout.
    void writtenZoneAndGroupReadBack() {
        test::Session session(m_rig.folder);
        QStringList unwritten;
        QStringList zoneShown;
        QStringList groupShown;
        QStringList emptyGroupShown;
        bool applied = false;
        openWithButton(session, [&](QDialog& dialog) {
            List(dialog, QStringLiteral("cbbSect"))->setCurrentIndex(2); // zone 3
            unwritten = Pickers(dialog);
            Picker(dialog, 1)->setTime(QTime(8, 0));
            Picker(dialog, 2)->setTime(QTime(18, 30));
            Picker(dialog, 14)->setTime(QTime(12, 15));
            applied = Apply(dialog, "S_ApplySect");
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(3);   // group 5
            List(dialog, QStringLiteral("cbbGroup2"))->setCurrentIndex(4);  // zone 5
            List(dialog, QStringLiteral("cbbGroup4"))->setCurrentIndex(31); // zone 32
            applied = Apply(dialog, "S_ApplyGrp") && applied;

            List(dialog, QStringLiteral("cbbSect"))->setCurrentIndex(0);
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(0);
            emptyGroupShown = GroupLists(dialog);
            List(dialog, QStringLiteral("cbbSect"))->setCurrentIndex(2);
            zoneShown = Pickers(dialog);
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(3);
            groupShown = GroupLists(dialog);
        });
        QVERIFY(applied);
        QCOMPARE(unwritten, kMidnights);
        QStringList expectedZone = kMidnights;
        expectedZone[0] = QStringLiteral("08:00");
        expectedZone[1] = QStringLiteral("18:30");
        expectedZone[13] = QStringLiteral("12:15");
        QCOMPARE(zoneShown, expectedZone);
        QCOMPARE(groupShown, (QStringList{"", "5", "", "32"}));
        QCOMPARE(emptyGroupShown, QStringList(4, QString()));

        settings::DoorTimeZone zone;
        zone.zone = 3;
        zone.days[0] = {QTime(8, 0), QTime(18, 30)};
        zone.days[6] = {QTime(0, 0), QTime(12, 15)};
        const settings::DoorGroup group{5, {0, 5, 0, 32}};
        for (const std::uint32_t serial : {kHall, kGate}) {
            const sim::SimSettings kept = m_rig.state(serial).settings;
            QCOMPARE(kept.doorZones.size(), std::size_t(1));
            QCOMPARE(kept.doorZones.at(3), zone);
            QCOMPARE(kept.doorGroups.size(), std::size_t(1));
            QCOMPARE(kept.doorGroups.at(5), group);
        }
        QCOMPARE(m_rig.heard(kPlain, protocol::Command::WriteDoorTimeZone), 0);
        QCOMPARE(m_rig.heard(kPlain, protocol::Command::WriteGroup), 0);
        const QStringList lines = session.paneLines();
        for (const char* line : {"设置开门时间段...", "1[Hall]设置开门时间段成功",
                                 "2[Gate]设置开门时间段成功", "设置组...", "2[Gate]设置组成功"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
        QCOMPARE(lines.count(QStringLiteral("3[Plain]该机型无此功能A300")), 2);
    }

    // A terminal that refuses the write gets the failure line; the file keeps the write all
    // the same, as it is what the dialog shows next time.
    void refusedWriteIsStillKept() {
        sim::FaultPlan refuse;
        refuse.refusedCommand = protocol::Command::WriteGroup;
        m_rig.simulator->setFaults(kGate, refuse);
        test::Session session(m_rig.folder);
        QStringList shownAfter;
        openWithButton(session, [&](QDialog& dialog) {
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(0); // group 2
            List(dialog, QStringLiteral("cbbGroup1"))->setCurrentIndex(6);
            if (!Apply(dialog, "S_ApplyGrp"))
                return;
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(1);
            List(dialog, QStringLiteral("cbbGroup"))->setCurrentIndex(0);
            shownAfter = GroupLists(dialog);
        });
        m_rig.simulator->setFaults(kGate, {});
        QCOMPARE(shownAfter, (QStringList{"7", "", "", ""}));
        QVERIFY(session.paneLines().contains(QStringLiteral("2[Gate]设置组失败")));
        QVERIFY(session.paneLines().contains(QStringLiteral("1[Hall]设置组成功")));
        QCOMPARE(m_rig.state(kHall).settings.doorGroups.at(2),
                 (settings::DoorGroup{2, {7, 0, 0, 0}}));
        QVERIFY(m_rig.state(kGate).settings.doorGroups.empty());
    }

    // With no zone or group chosen its "设置" is disabled until one is: a click sends nothing,
    // asks nothing and keeps nothing.
    void applyWithoutChoice_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::newRow("zone") << QStringLiteral("S_ApplySect") << QStringLiteral("cbbSect");
        QTest::newRow("group") << QStringLiteral("S_ApplyGrp") << QStringLiteral("cbbGroup");
    }
    void applyWithoutChoice() {
        QFETCH(QString, button);
        QFETCH(QString, list);
        test::Session session(m_rig.folder);
        bool enabledBefore = true;
        bool enabledOnceChosen = false;
        openWithButton(session, [&](QDialog& dialog) {
            Picker(dialog, 1)->setTime(QTime(9, 0));
            List(dialog, QStringLiteral("cbbGroup1"))->setCurrentIndex(2);
            auto* apply = dialog.findChild<QPushButton*>(button);
            enabledBefore = apply->isEnabled();
            QTest::mouseClick(apply, Qt::LeftButton);
            List(dialog, list)->setCurrentIndex(0);
            enabledOnceChosen = apply->isEnabled();
        });
        QVERIFY(!enabledBefore);
        QVERIFY(enabledOnceChosen);
        QVERIFY(session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs));
        QCOMPARE(session.prompter.asked, QStringList{});
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            QCOMPARE(m_rig.state(serial).receivedCommands.size(), 0);
        QVERIFY(!QFile::exists(m_rig.machineInfoPath()));
    }

    void screenshots_data() {
        test::LanguageRows(QStringLiteral("设置开门时间段/组"),
                           QStringLiteral("Door Time Zones/Groups"));
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        test::Session session(m_rig.folder);
        const test::LanguageShot shown = test::ShootInLanguage(
            session, language, QStringLiteral("door-access"),
            [&](const test::DialogDrive& drive) { openWithButton(session, drive); },
            [](QDialog& dialog) {
                List(dialog, QStringLiteral("cbbSect"))->setCurrentIndex(0);
                Picker(dialog, 1)->setTime(QTime(8, 0));
                Picker(dialog, 2)->setTime(QTime(17, 30));
                // Pictured with a zone chosen and no group.
                QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("S_ApplySect"))->isEnabled());
                QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("S_ApplyGrp"))->isEnabled());
            });
        const QString faults = test::ShotFaults(shown, caption);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
};

QTEST_MAIN(TestDoorAccessDialog)
#include "test_door_access_dialog.moc"
