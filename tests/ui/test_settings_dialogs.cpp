// The base settings, login and password dialogs over a real settings file in a temporary
// program folder.
#include "DialogFixture.h"
#include "app/BaseSettingsDialog.h"
#include "app/LoginDialog.h"
#include "app/SetPasswordDialog.h"
#include "app/SystemSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace tavrel;
using test::Click;
using test::Control;
using test::SetText;

namespace {

// Drives the base settings, login and password dialogs through their named child widgets, then
// checks four things: the notices each dialog passed to a NoticeRecorder's function, the dialog's
// result or visibility, the SystemSettings object the test handed in, and what LoadSystemSettings
// reads back from the folder. Each test makes its own QTemporaryDir, so no settings file carries
// over from one test to another. The folder is passed with a trailing slash. The expected notices
// are kept as constants so that a row can compare the recorder's exact list of texts.
const QString kBaseSettingsSaved = QStringLiteral("基本参数设置完成！");
const QString kNotSaved = QStringLiteral("参数未能保存到 RIRuzuz.dat，请检查程序目录！");
// The two retry notices differ only in the count of tries left. A login row that fails three times
// expects them in the order two, one, then kStops.
const QString kTwoTriesLeft =
    QStringLiteral("管理员密码输入错误，还有 2 次机会，\n请重新输入您的密码！");
const QString kOneTryLeft =
    QStringLiteral("管理员密码输入错误，还有 1 次机会，\n请重新输入您的密码！");
const QString kStops = QStringLiteral("管理员密码输入错误，系统终止运行！");
const QString kOldWrong = QStringLiteral("旧密码输入不正确，请重新输入！");
const QString kMismatch = QStringLiteral("输入的新密码和确认密码不一致，请重新输入！");
const QString kChanged = QStringLiteral("管理员密码修改成功！");

} // namespace

class TestSettingsDialogs : public QObject {
    Q_OBJECT

private slots:
    // The fields show the values of a SystemSettings built in memory. The timeouts 4 and 17 appear
    // as the texts "4" and "17". Of the three boxes only CB2 is checked, matching EnableTTS set
    // true here; CB1 and CB3 follow AutoDisconnect and AutoDelRec, as the write test shows.
    void baseSettingsShowCurrentValues() {
        QTemporaryDir dir;
        app::SystemSettings settings;
        settings.COM_RespTimeout = 4;
        settings.NET_RespTimeout = 17;
        settings.EnableTTS = true;
        ui::BaseSettingsDialog dialog(settings, dir.path() + QLatin1Char('/'),
                                      test::NoticeRecorder().function());
        QCOMPARE(Control<QLineEdit>(&dialog, "E_ComOut")->text(), QStringLiteral("4"));
        QCOMPARE(Control<QLineEdit>(&dialog, "E_NetOut")->text(), QStringLiteral("17"));
        QVERIFY(!Control<QCheckBox>(&dialog, "CB1")->isChecked());
        QVERIFY(Control<QCheckBox>(&dialog, "CB2")->isChecked());
        QVERIFY(!Control<QCheckBox>(&dialog, "CB3")->isChecked());
        // Typing "x9" at the end leaves the text at "17", so the field takes neither character
        // there.
        QTest::keyClicks(Control<QLineEdit>(&dialog, "E_NetOut"), QStringLiteral("x9"));
        QCOMPARE(Control<QLineEdit>(&dialog, "E_NetOut")->text(), QStringLiteral("17"));
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("BaseSettingsDialog")));
    }

    // Each row gives the texts typed and the values expected in the file. Over-large texts are
    // held to the top: "7" and "21" store 5 and 20. "0" stores 1 for both, and empty fields store
    // 2 and 5.
    void baseSettingsWritten_data() {
        QTest::addColumn<QString>("comText");
        QTest::addColumn<QString>("netText");
        QTest::addColumn<quint32>("com");
        QTest::addColumn<quint32>("net");
        QTest::addColumn<bool>("speech");
        QTest::newRow("in range") << "3"
                                  << "12" << 3u << 12u << true;
        QTest::newRow("too large") << "7"
                                   << "21" << 5u << 20u << false;
        QTest::newRow("zero") << "0"
                              << "0" << 1u << 1u << true;
        QTest::newRow("empty") << ""
                               << "" << 2u << 5u << false;
    }
    void baseSettingsWritten() {
        QFETCH(QString, comText);
        QFETCH(QString, netText);
        QFETCH(quint32, com);
        QFETCH(quint32, net);
        QFETCH(bool, speech);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // Loaded from a folder that has no settings file yet, so the write below is the first one.
        app::SystemSettings settings = app::LoadSystemSettings(folder);
        test::NoticeRecorder notices;
        ui::BaseSettingsDialog dialog(settings, folder, notices.function());
        // The spies are attached before the click so that signals sent while OK is handled are
        // counted.
        QSignalSpy speechSwitched(&dialog, &ui::BaseSettingsDialog::speechSwitched);
        QSignalSpy netTimeoutChanged(&dialog, &ui::BaseSettingsDialog::netTimeoutChanged);
        dialog.show();
        SetText(&dialog, "E_ComOut", comText);
        SetText(&dialog, "E_NetOut", netText);
        // CB1 is checked and CB3 is left alone in every row, so every row expects AutoDisconnect
        // on and AutoDelRec off in the file.
        Control<QCheckBox>(&dialog, "CB1")->setChecked(true);
        Control<QCheckBox>(&dialog, "CB2")->setChecked(speech);
        Click(&dialog, "S_OK");

        QCOMPARE(notices.texts(), QStringList{kBaseSettingsSaved});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Read back from disk, apart from the object the dialog holds.
        const app::SystemSettings stored = app::LoadSystemSettings(folder);
        QCOMPARE(stored.COM_RespTimeout, com);
        QCOMPARE(stored.NET_RespTimeout, net);
        QVERIFY(stored.AutoDisconnect);
        QCOMPARE(stored.EnableTTS, speech);
        QVERIFY(!stored.AutoDelRec);
        // The same values land in the caller's settings object, which the dialog changes in place.
        QCOMPARE(settings.COM_RespTimeout, com);
        QCOMPARE(settings.NET_RespTimeout, net);
        QCOMPARE(settings.EnableTTS, speech);
        // speechSwitched fires once exactly when the row ends with speech on. netTimeoutChanged
        // fires unless the stored net timeout equals kDefaultNetTimeout, so the "in range" row,
        // storing 12, expects one.
        QCOMPARE(speechSwitched.size(), speech ? 1 : 0);
        QCOMPARE(netTimeoutChanged.size(), net == app::kDefaultNetTimeout ? 0 : 1);
    }

    // Exit rejects the dialog. No settings file is created, and the "4" typed does not reach the
    // caller's object.
    void baseSettingsCancelWritesNothing() {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        app::SystemSettings settings;
        ui::BaseSettingsDialog dialog(settings, folder, test::NoticeRecorder().function());
        dialog.show();
        SetText(&dialog, "E_ComOut", QStringLiteral("4"));
        Click(&dialog, "S_Exit");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(app::SettingsFilePath(folder)));
        QCOMPARE(settings.COM_RespTimeout, app::kDefaultComTimeout);
    }

    // A settings file that cannot be written is reported, and the running program keeps
    // the values the next start will load.
    void unwritableSettingsFileIsReported() {
        QTemporaryDir dir;
        // A subfolder that was never created, so writing the settings file there fails.
        const QString folder = dir.path() + QStringLiteral("/missing/");
        app::SystemSettings settings;
        test::NoticeRecorder notices;
        ui::BaseSettingsDialog baseSettings(settings, folder, notices.function());
        baseSettings.show();
        SetText(&baseSettings, "E_ComOut", QStringLiteral("4"));
        Click(&baseSettings, "S_OK");
        QCOMPARE(notices.texts(), QStringList{kNotSaved});
        // After a failed save the dialog stays open and the caller's value is left as it was.
        QVERIFY(baseSettings.isVisible());
        QCOMPARE(settings.COM_RespTimeout, app::kDefaultComTimeout);

        // Cleared so that the password dialog's notices are compared on their own.
        notices.clear();
        ui::SetPasswordDialog password(settings, folder, notices.function());
        password.show();
        SetText(&password, "NewPass", QStringLiteral("new"));
        SetText(&password, "RePass", QStringLiteral("new"));
        Click(&password, "S_OK");
        QCOMPARE(notices.texts(), QStringList{kNotSaved});
        QVERIFY(password.isVisible());
        QCOMPARE(settings.AdminPwd, QString());
    }

    // Each entry is typed in turn and followed by Return. "secret" and "Secret " both count as
    // wrong, so case matters and a trailing space is not trimmed.
    void login_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("success");
        QTest::newRow("right at once") << QStringList{"Secret"} << QStringList{} << true;
        QTest::newRow("two wrong then right") << QStringList{"secret", "Secret ", "Secret"}
                                              << QStringList{kTwoTriesLeft, kOneTryLeft} << true;
        QTest::newRow("three wrong") << QStringList{"a", "SECRET", ""}
                                     << QStringList{kTwoTriesLeft, kOneTryLeft, kStops} << false;
    }
    void login() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, notices);
        QFETCH(bool, success);
        test::NoticeRecorder recorder;
        ui::LoginDialog dialog(QStringLiteral("Secret"), recorder.function());
        dialog.show();
        auto* password = Control<QLineEdit>(&dialog, "U_Pass");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        for (const QString& entry : entries) {
            // The dialog must still be open before each entry. Every row ends on the entry that
            // closes it: the right password, or the third wrong one.
            QVERIFY(dialog.isVisible());
            password->setText(entry);
            QTest::keyClick(password, Qt::Key_Return);
        }
        QCOMPARE(recorder.texts(), notices);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.succeeded(), success);
        QCOMPARE(dialog.result(), int(success ? QDialog::Accepted : QDialog::Rejected));
    }

    // Escape closes the dialog without success.
    void loginCancelled() {
        ui::LoginDialog dialog(QStringLiteral("Secret"), test::NoticeRecorder().function());
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("LoginDialog")));
        QTest::keyClick(Control<QLineEdit>(&dialog, "U_Pass"), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.succeeded());
    }

    // The "stored" column is the password expected afterwards in memory and on disk. An empty new
    // password that is repeated is accepted and stores empty. "Old" against the stored "old" is
    // wrong, so the old password is compared with case.
    void setPassword_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("stored");
        QTest::newRow("changed") << "old"
                                 << "nEw密码"
                                 << "nEw密码" << kChanged << "nEw密码";
        QTest::newRow("removed") << "old"
                                 << ""
                                 << "" << kChanged << "";
        QTest::newRow("old wrong") << "Old"
                                   << "new"
                                   << "new" << kOldWrong << "old";
        QTest::newRow("mismatch") << "old"
                                  << "new"
                                  << "New" << kMismatch << "old";
    }
    void setPassword() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, notice);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // Writes "old" first so that the dialog checks the old password against a stored value.
        QVERIFY(app::SavePassword(folder, QStringLiteral("old")));
        app::SystemSettings settings = app::LoadSystemSettings(folder);
        QCOMPARE(settings.AdminPwd, QStringLiteral("old"));

        test::NoticeRecorder notices;
        ui::SetPasswordDialog dialog(settings, folder, notices.function());
        // The picture is taken once, for the row that succeeds.
        if (notice == kChanged)
            QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("SetPasswordDialog")));
        dialog.show();
        SetText(&dialog, "OldPass", oldPassword);
        SetText(&dialog, "NewPass", newPassword);
        SetText(&dialog, "RePass", repeated);
        Click(&dialog, "S_OK");

        QCOMPARE(notices.texts(), QStringList{notice});
        // Only a successful change closes the dialog; a refusal keeps it open for another try.
        QCOMPARE(dialog.isVisible(), notice != kChanged);
        QCOMPARE(settings.AdminPwd, stored);
        QCOMPARE(app::LoadSystemSettings(folder).AdminPwd, stored);
    }
};

QTEST_MAIN(TestSettingsDialogs)
#include "test_settings_dialogs.moc"
