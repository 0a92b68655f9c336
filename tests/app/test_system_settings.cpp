/*
 * Tests the reading and writing of the program's settings file. Each case makes a Folder, a
 * temporary program folder that may hold given settings text, and passes its path to
 * LoadSystemSettings or LoadWindowSettings, then compares the parsed fields with what that text
 * should give. The writers (SaveDBConnection, SavePassword, SaveBaseSettings, SaveShutdownState)
 * are checked two ways: through the raw bytes from Folder::settingsBytes, and by loading the file
 * again. Each data-driven case pairs a _data slot that fills named columns with the slot of the
 * same name that fetches them row by row. LinkSettingsFrom is checked where loaded seconds and
 * delays become durations for the link layer.
 */
#include "app/IniFile.h"
#include "app/PasswordScramble.h"
#include "app/SystemSettings.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel::app;
using namespace std::chrono_literals;

namespace {

// The screen size given to LoadWindowSettings: with 1280x1024 the full window size the cases
// expect is 1280x994, 30 pixels shorter than the screen.
const QSize kScreen(1280, 1024);

// A program folder of its own for each case, holding a settings file with these lines.
class Folder {
public:
    // The default {} is a null QByteArray, so no settings file is written at all, while Folder("")
    // writes an empty file; the cases rely on the difference to test a first start.
    explicit Folder(const QByteArray& settings = {}) {
        if (!settings.isNull()) {
            QFile file(path() + QString::fromLatin1(kSettingsFileName));
            // If the file cannot be opened nothing is written, and the case then sees a folder
            // without settings.
            if (file.open(QIODevice::WriteOnly))
                file.write(settings);
        }
    }
    // The trailing slash lets callers and the loaders append a file name directly, as in the
    // default database path checked in firstStartWithoutFile.
    QString path() const { return m_dir.path() + u'/'; }
    QByteArray settingsBytes() const {
        QFile file(path() + QString::fromLatin1(kSettingsFileName));
        // An empty array stands for both a missing file and an unreadable one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // QTemporaryDir removes the folder when the Folder is destroyed, so no case sees files left by
    // another.
    QTemporaryDir m_dir;
};

} // namespace

class TestSystemSettings : public QObject {
    Q_OBJECT
private slots:
    // With no settings file every field takes its built-in default.
    void firstStartWithoutFile() {
        const Folder folder;
        const SystemSettings settings = LoadSystemSettings(folder.path());
        QCOMPARE(settings.AdminPwd, QString());
        QCOMPARE(settings.DelayTime, 200);
        QCOMPARE(settings.COM_RespTimeout, 2u);
        QCOMPARE(settings.NET_RespTimeout, 5u);
        QVERIFY(!settings.AutoDisconnect && !settings.EnableTTS && !settings.AutoDelRec &&
                !settings.Enable1N);
        QCOMPARE(settings.DeviceType, 0);
        // The default connection string is built from the program folder, so it changes with the
        // folder it is loaded from.
        QCOMPARE(settings.DBConnection,
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.path() + "Viz2003.mdb");
        QVERIFY(IsOriginalDefaultDBConnection(settings.DBConnection, folder.path()));
        QVERIFY(settings.SerialPorts.isEmpty());
        QCOMPARE(settings.ScannerLibrary, QString());

        const WindowSettings window = LoadWindowSettings(folder.path(), kScreen);
        QCOMPARE(window.style, RibbonStyle::Blue);
        QCOMPARE(window.language, QStringLiteral("Chinese"));
        // Without stored FormWidth and FormHeight the window takes the full size for kScreen.
        QCOMPARE(window.size, QSize(1280, 994));
        // The docks start folded: the work areas get the room.
        QVERIFY(!window.fleetDock.unfolded);
        QVERIFY(!window.auditDock.unfolded);
        // Loading only reads: after both loaders ran, the folder still has no settings file.
        QVERIFY(!QFile::exists(SettingsFilePath(folder.path()))); // reading creates nothing
    }

    // COM_RespTimeout is kept within 1..5 with default 2 and NET_RespTimeout within 1..20 with
    // default 5; e.g. "9" becomes 5 and "21" becomes 20, while "0" rises to 1.
    void timeoutsAreClamped_data() {
        QTest::addColumn<QByteArray>("com");
        QTest::addColumn<QByteArray>("net");
        QTest::addColumn<uint>("comSeconds");
        QTest::addColumn<uint>("netSeconds");
        QTest::newRow("in range") << QByteArray("3") << QByteArray("12") << 3u << 12u;
        QTest::newRow("limits") << QByteArray("1") << QByteArray("20") << 1u << 20u;
        QTest::newRow("zero") << QByteArray("0") << QByteArray("0") << 1u << 1u;
        QTest::newRow("above") << QByteArray("9") << QByteArray("21") << 5u << 20u;
        // A leading minus is read as a huge unsigned value, so both limits are hit at the top: 5
        // and 20, not 1.
        QTest::newRow("negative counts as large")
            << QByteArray("-1") << QByteArray("-7") << 5u << 20u;
        // An empty value or plain text gives the default, not the lower limit.
        QTest::newRow("not a number") << QByteArray("fast") << QByteArray("") << 2u << 5u;
        QTest::newRow("trailing junk gives the default")
            << QByteArray("4s") << QByteArray("3x") << 2u << 5u;
        // A 0x prefix is accepted: "0x0A" reads as 10, which is inside the NET range.
        QTest::newRow("hexadecimal") << QByteArray("0x3") << QByteArray("0x0A") << 3u << 10u;
    }
    void timeoutsAreClamped() {
        QFETCH(QByteArray, com);
        QFETCH(QByteArray, net);
        QFETCH(uint, comSeconds);
        QFETCH(uint, netSeconds);
        // CRLF line ends, as the other cases use LF, so both kinds must parse.
        const Folder folder("[SYSCONTROL]\r\nCOM_RespTimeout=" + com +
                            "\r\nNET_RespTimeout=" + net + "\r\n");
        const SystemSettings settings = LoadSystemSettings(folder.path());
        QCOMPARE(settings.COM_RespTimeout, comSeconds);
        QCOMPARE(settings.NET_RespTimeout, netSeconds);
        // LinkSettingsFrom turns the clamped seconds into milliseconds, e.g. 3 into 3000.
        const auto link = LinkSettingsFrom(settings);
        QCOMPARE(link.comResponseTimeout, tavrel::link::Milliseconds(comSeconds * 1000));
        QCOMPARE(link.netReadTimeout, tavrel::link::Milliseconds(netSeconds * 1000));
    }

    // Switches are on for any integer but 0 and off for anything that is not a whole integer; -999
    // marks the rows where the number falls back to its default.
    void switchesAndNumbers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("number");
        QTest::newRow("one") << QByteArray("1") << true << 1;
        QTest::newRow("zero") << QByteArray("0") << false << 0;
        QTest::newRow("any other integer") << QByteArray("-2") << true << -2;
        QTest::newRow("not an integer gives the default") << QByteArray("yes") << false << -999;
        QTest::newRow("empty gives the default") << QByteArray("") << false << -999;
        QTest::newRow("digits then letters give the default")
            << QByteArray("1abc") << false << -999;
        QTest::newRow("a fraction gives the default") << QByteArray("1.5") << false << -999;
    }
    void switchesAndNumbers() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        QFETCH(int, number);
        // The same value goes into keys of both sections, so one row checks every integer-read key
        // at once.
        const Folder folder("[System]\nEnable1N=" + value + "\nDeviceType=" + value +
                            "\n[SYSCONTROL]\nAutoDisconnect=" + value + "\nEnableTTS=" + value +
                            "\nAutoDelRec=" + value + "\nDelayTime=" + value + "\n");
        const SystemSettings settings = LoadSystemSettings(folder.path());
        QCOMPARE(settings.Enable1N, on);
        QCOMPARE(settings.AutoDisconnect, on);
        QCOMPARE(settings.EnableTTS, on);
        QCOMPARE(settings.AutoDelRec, on);
        // -999 maps to the defaults seen on first start: 0 for DeviceType and 200 for DelayTime.
        QCOMPARE(settings.DeviceType, number == -999 ? 0 : number);
        QCOMPARE(settings.DelayTime, number == -999 ? 200 : number);
    }

    void scannerLibrary() {
        // The same key sits in [SYSCONTROL] first; only the [System] one counts.
        const Folder folder("[SYSCONTROL]\nScannerLibrary=/wrong/section.so\n"
                            "[System]\nScannerLibrary=/opt/scanner/libscan.so\n");
        QCOMPARE(LoadSystemSettings(folder.path()).ScannerLibrary,
                 QStringLiteral("/opt/scanner/libscan.so"));
    }

    // Style names are compared exactly after blanks around them are cut; any other text, including
    // a lower-case name, falls back to Blue.
    void styles_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<RibbonStyle>("style");
        QTest::newRow("Black") << QByteArray("Black") << RibbonStyle::Black;
        QTest::newRow("Silver") << QByteArray("Silver") << RibbonStyle::Silver;
        QTest::newRow("Blue") << QByteArray("Blue") << RibbonStyle::Blue;
        QTest::newRow("lower case is not Black") << QByteArray("black") << RibbonStyle::Blue;
        QTest::newRow("unknown") << QByteArray("Red") << RibbonStyle::Blue;
        QTest::newRow("blanks around the name") << QByteArray("  Silver ") << RibbonStyle::Silver;
    }
    void styles() {
        QFETCH(QByteArray, stored);
        QFETCH(RibbonStyle, style);
        const Folder folder("[System]\nStyle=" + stored + "\nLanguage=English\n");
        const WindowSettings window = LoadWindowSettings(folder.path(), kScreen);
        QCOMPARE(window.style, style);
        QCOMPARE(window.language, QStringLiteral("English"));
    }

    // Stored sizes are capped at the free space of 1280x994; a width or height of zero or less
    // opens at full size.
    void windowSize_data() {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QByteArray("800") << QByteArray("600") << QSize(800, 600);
        QTest::newRow("wider and taller than the screen")
            << QByteArray("1920") << QByteArray("1000") << QSize(1280, 994);
        QTest::newRow("exactly the free space")
            << QByteArray("1280") << QByteArray("994") << QSize(1280, 994);
        QTest::newRow("zero or less opens full size")
            << QByteArray("0") << QByteArray("-40") << QSize(1280, 994);
    }
    void windowSize() {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        QFETCH(QSize, size);
        const Folder folder("[System]\nFormWidth=" + width + "\nFormHeight=" + height + "\n");
        QCOMPARE(LoadWindowSettings(folder.path(), kScreen).size, size);
    }

    // An empty expected column means the value must equal OriginalDefaultDBConnection for the
    // folder.
    void databaseConnection_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("original");
        QTest::addColumn<QString>("expected"); // empty: the original default
        QTest::newRow("present but empty") << QByteArray("DBConnection=") << true << QString();
        // A value of blanks alone counts as absent, so the default is used.
        QTest::newRow("blank") << QByteArray("DBConnection=   ") << true << QString();
        QTest::newRow("sqlite") << QByteArray("DBConnection=sqlite:/data/t.db") << false
                                << QStringLiteral("sqlite:/data/t.db");
        QTest::newRow("postgresql") << QByteArray("DBConnection=postgresql://att@db:5432/tavrel")
                                    << false << QStringLiteral("postgresql://att@db:5432/tavrel");
    }
    void databaseConnection() {
        QFETCH(QByteArray, line);
        QFETCH(bool, original);
        QFETCH(QString, expected);
        const Folder folder("[SYSCONTROL]\n" + line + "\n");
        const SystemSettings settings = LoadSystemSettings(folder.path());
        QCOMPARE(settings.DBConnection,
                 expected.isEmpty() ? OriginalDefaultDBConnection(folder.path()) : expected);
        QCOMPARE(IsOriginalDefaultDBConnection(settings.DBConnection, folder.path()), original);
        // An empty string is treated as the original default too.
        QVERIFY(IsOriginalDefaultDBConnection(QString(), folder.path()));
    }

    void databaseConnectionWriter() {
        // Folder without settings: SaveDBConnection must create the file, and the loader then
        // reads the value back.
        const Folder folder;
        QVERIFY(SaveDBConnection(folder.path(), QStringLiteral("sqlite:other.db")));
        QCOMPARE(LoadSystemSettings(folder.path()).DBConnection, QStringLiteral("sqlite:other.db"));
    }

    void serialPorts() {
        // Keys are COM followed by a number from 1 up, in any case and with blanks around the
        // equals sign; the [SerialPorts] section ends at [SYSCONTROL], whose DelayTime is still
        // read.
        const Folder folder("[SerialPorts]\n"
                            "COM3=/dev/ttyUSB0\n"
                            "com10 = /dev/ttyS1\n"
                            "COM0=/dev/zero-is-no-port\n"
                            "COMx=/dev/not-a-number\n"
                            "3=/dev/no-prefix\n"
                            "COM4=\n"
                            "[SYSCONTROL]\nDelayTime=150\n");
        // Four entries are refused (COM0, COMx, 3 and an empty COM4), and each must log one
        // warning; QTest fails the case if an expected message never comes.
        for (int ignored = 0; ignored < 4; ++ignored)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("ignored serial port entry")));
        const SystemSettings settings = LoadSystemSettings(folder.path());
        const QMap<int, QString> expected{{3, QStringLiteral("/dev/ttyUSB0")},
                                          {10, QStringLiteral("/dev/ttyS1")}};
        QCOMPARE(settings.SerialPorts, expected);
        const auto link = LinkSettingsFrom(settings);
        QCOMPARE(link.serialPorts, expected);
        // DelayTime of 150 becomes 150 milliseconds for the link.
        QCOMPARE(link.delayTime, 150ms);
    }

    // The stored value keeps its sign, but the link gets no pause instead of a negative one.
    void negativeDelayIsNoPause() {
        const Folder folder("[SYSCONTROL]\nDelayTime=-50\n");
        const SystemSettings settings = LoadSystemSettings(folder.path());
        QCOMPARE(settings.DelayTime, -50);
        QCOMPARE(LinkSettingsFrom(settings).delayTime, 0ms);
    }

    // The password is stored scrambled and read back as the same text; an empty one is stored as
    // an empty value.
    void password_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << QStringLiteral("Admin1");
        QTest::newRow("chinese") << QStringLiteral("管理员");
        QTest::newRow("empty removes the login") << QString();
    }
    void password() {
        QFETCH(QString, password);
        const Folder folder;
        QVERIFY(SavePassword(folder.path(), password));
        const QString stored =
            IniFile(SettingsFilePath(folder.path()))
                .readString(QStringLiteral("SYSCONTROL"), QStringLiteral("AdminPwd"), "missing");
        QStringEncoder gbk("GBK");
        // The stored text has two characters per GBK byte: "Admin1" is 6 bytes, so 12 characters;
        // the three Chinese characters are 6 bytes, so also 12. An empty password gives an empty
        // value rather than the "missing" fallback, so the key is written.
        QCOMPARE(stored.size(), QByteArray(gbk.encode(password)).size() * 2);
        // The plain password must not appear inside the stored text.
        QVERIFY(password.isEmpty() || !stored.contains(password));
        QCOMPARE(LoadSystemSettings(folder.path()).AdminPwd, password);
    }

    void passwordOutsideTheCodePageIsRefused() {
        // The old value is written in scrambled form, as SavePassword would store it.
        const Folder folder("[SYSCONTROL]\r\nAdminPwd=" + ScrambleText("old").toLatin1() + "\r\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot hold")));
        // The emoji has no GBK form, so the save is refused with a warning and the file keeps
        // "old".
        QVERIFY(!SavePassword(folder.path(), QStringLiteral("p\U0001F600")));
        QCOMPARE(LoadSystemSettings(folder.path()).AdminPwd, QStringLiteral("old"));
    }

    // Edits follow the same ranges as the stored timeouts, but text that is not a number is
    // refused rather than defaulted; -1 marks such rows.
    void timeoutEdits_data() {
        QTest::addColumn<QString>("com");
        QTest::addColumn<QString>("net");
        QTest::addColumn<int>("comSeconds"); // -1: refused
        QTest::addColumn<int>("netSeconds");
        QTest::newRow("empty gives the defaults") << ""
                                                  << "" << 2 << 5;
        QTest::newRow("above the range") << "7"
                                         << "21" << 5 << 20;
        QTest::newRow("six is above five") << "6"
                                           << "20" << 5 << 20;
        QTest::newRow("zero") << "0"
                              << "0" << 1 << 1;
        QTest::newRow("in range") << "3"
                                  << "15" << 3 << 15;
        QTest::newRow("pasted text is refused") << "2a"
                                                << "x" << -1 << -1;
    }
    void timeoutEdits() {
        QFETCH(QString, com);
        QFETCH(QString, net);
        QFETCH(int, comSeconds);
        QFETCH(int, netSeconds);
        // value_or maps a refused edit to quint32(-1), the same value the -1 column turns into.
        QCOMPARE(ComTimeoutFromEdit(com).value_or(quint32(-1)), quint32(comSeconds));
        QCOMPARE(NetTimeoutFromEdit(net).value_or(quint32(-1)), quint32(netSeconds));
    }

    void baseSettingsWriteOnlyTheirKeys() {
        // The comment line, the blank line, Style and AdminPwd do not belong to the base settings
        // and must come back byte for byte.
        const Folder folder("; kept\r\n[System]\r\nStyle=Black\r\n\r\n[SYSCONTROL]\r\n"
                            "AdminPwd=DN\r\nEnableTTS=0\r\nDelayTime=300\r\n");
        SystemSettings settings = LoadSystemSettings(folder.path());
        settings.COM_RespTimeout = 4;
        settings.NET_RespTimeout = 11;
        settings.EnableTTS = true;
        settings.AutoDelRec = true;
        QVERIFY(SaveBaseSettings(folder.path(), settings));
        // EnableTTS is rewritten in its own line and DelayTime keeps its line, while the four keys
        // not yet present are added at the end of [SYSCONTROL] in a fixed order, with CRLF ends.
        QCOMPARE(folder.settingsBytes(),
                 QByteArray("; kept\r\n[System]\r\nStyle=Black\r\n\r\n[SYSCONTROL]\r\n"
                            "AdminPwd=DN\r\nEnableTTS=1\r\nDelayTime=300\r\n"
                            "COM_RespTimeout=4\r\nNET_RespTimeout=11\r\nAutoDisconnect=0\r\n"
                            "AutoDelRec=1\r\n"));
        // Loading again must give the values just saved, and DelayTime 300 must survive untouched.
        const SystemSettings reloaded = LoadSystemSettings(folder.path());
        QCOMPARE(reloaded.COM_RespTimeout, 4u);
        QCOMPARE(reloaded.NET_RespTimeout, 11u);
        QVERIFY(reloaded.EnableTTS && reloaded.AutoDelRec && !reloaded.AutoDisconnect);
        QCOMPARE(reloaded.DelayTime, 300);
    }

    // SaveShutdownState also writes a language code to [SYSCONTROL]: 1 for Chinese in any letter
    // case, 2 for English.
    void shutdownState_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("Chinese") << "Chinese" << QByteArray("1");
        QTest::newRow("any case of Chinese") << "chinese" << QByteArray("1");
        QTest::newRow("English") << "English" << QByteArray("2");
    }
    void shutdownState() {
        QFETCH(QString, language);
        QFETCH(QByteArray, code);
        const Folder folder;
        ShutdownState state;
        // Written as yyyy-MM-dd HH:mm:ss, e.g. 2024-03-05 14:07:09.
        state.lastRunTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        state.language = language;
        state.size = QSize(1024, 700);
        state.style = RibbonStyle::Silver;
        state.viewAtTop = true;
        state.viewLength = 180;
        state.fleetDock = {true, 150};
        state.auditDock = {false, 210};
        QVERIFY(SaveShutdownState(folder.path(), state));
        // Writing into an empty folder gives [System] first, then [SYSCONTROL]; viewAtTop is
        // stored as alTop and the dock flags as 1 or 0.
        QCOMPARE(folder.settingsBytes(),
                 "[System]\r\nLastRunTime=2024-03-05 14:07:09\r\nLanguage=" + language.toUtf8() +
                     "\r\nFormWidth=1024\r\nFormHeight=700\r\nStyle=Silver\r\n"
                     "ViewAlign=alTop\r\nViewLength=180\r\nFleetDockUnfolded=1\r\n"
                     "FleetDockHeight=150\r\nAuditDockUnfolded=0\r\nAuditDockHeight=210\r\n"
                     "[SYSCONTROL]\r\nLanguage=" +
                     code + "\r\n");
        // The window settings read back are the ones just saved; 1024x700 fits the free space and
        // is kept as is.
        const WindowSettings window = LoadWindowSettings(folder.path(), kScreen);
        QCOMPARE(window.style, RibbonStyle::Silver);
        QCOMPARE(window.language, language);
        QCOMPARE(window.size, QSize(1024, 700));
        QVERIFY(window.fleetDock.unfolded);
        QCOMPARE(window.fleetDock.height, 150);
        QVERIFY(!window.auditDock.unfolded);
        QCOMPARE(window.auditDock.height, 210);
    }
};

QTEST_GUILESS_MAIN(TestSystemSettings)
#include "test_system_settings.moc"
