/*
 * Reads and writes the program's settings in an ini file in the program folder, through IniFile
 * with the settings encoding. The sections used are "System", "SYSCONTROL" and "SerialPorts". Each
 * Load function opens the file, fills its struct and replaces missing or out-of-range values with
 * defaults or limits. Each Save function writes its group of keys and returns false if a write
 * failed. The password is encoded, then scrambled, and loading reverses both. LinkSettingsFrom
 * turns the stored seconds into link time-outs.
 */
#include "SystemSettings.h"

#include "AppLogging.h"
#include "IniFile.h"
#include "PasswordScramble.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace tavrel::app {

namespace {

const QString kSystem = QStringLiteral("System");
const QString kControl = QStringLiteral("SYSCONTROL");
const QString kSerialPorts = QStringLiteral("SerialPorts");

// The default connection names a database file directly after the program folder text.
constexpr char kDefaultDatabaseName[] = "Viz2003.mdb";
constexpr char kJetProvider[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
constexpr char kLastRunTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kMillisecondsPerSecond = 1000;

IniFile SettingsFile(const QString& programFolder) {
    return IniFile(SettingsFilePath(programFolder), kSettingsEncoding);
}

// Any non-zero number reads as true, so 2 counts as 1.
bool ReadBool(const IniFile& file, const QString& section, const QString& key, bool fallback) {
    return file.readInt(section, key, fallback ? 1 : 0) != 0;
}

bool WriteBool(IniFile& file, const QString& section, const QString& key, bool value) {
    return file.writeInt(section, key, value ? 1 : 0);
}

// Keys must be "COM" and one to six digits, in any case, with a non-empty device.
// "com3=/dev/ttyUSB0" gives port 3, while "COM0" or "Port3" is logged and skipped.
QMap<int, QString> ReadSerialPorts(const IniFile& file) {
    static const QRegularExpression comKey(QStringLiteral("^COM([0-9]{1,6})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> ports;
    for (const QString& key : file.keys(kSerialPorts)) {
        const auto match = comKey.match(key);
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        const QString device = file.readString(kSerialPorts, key);
        if (number <= 0 || device.isEmpty()) {
            qCWarning(lcApp) << "ignored serial port entry" << key << "=" << device
                             << "; entries look like COM3=/dev/ttyUSB0";
            continue;
        }
        ports.insert(number, device);
    }
    return ports;
}

// Empty gives the default; otherwise a whole number pulled into low..high.
std::optional<quint32> TimeoutFromEdit(const QString& text, quint32 fallback, quint32 low,
                                       quint32 high) {
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // Clamping the 64-bit number before the cast keeps a huge or negative entry from wrapping: a
    // value below `low` becomes `low` and one above `high` becomes `high`. Text that is not a
    // whole number gives nothing, so the caller can refuse it.
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return quint32(std::clamp<qlonglong>(number, low, high));
}

} // namespace

QString SettingsFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QString::fromLatin1(kSettingsFileName));
}

QString OriginalDefaultDBConnection(const QString& programFolder) {
    return QString::fromLatin1(kJetProvider) + programFolder +
           QString::fromLatin1(kDefaultDatabaseName);
}

// Empty counts as the default, as LoadSystemSettings puts the default in place of an empty entry.
bool IsOriginalDefaultDBConnection(const QString& connection, const QString& programFolder) {
    return connection.isEmpty() || connection == OriginalDefaultDBConnection(programFolder);
}

quint32 ClampComTimeout(quint32 seconds) {
    return std::clamp(seconds, kMinComTimeout, kMaxComTimeout);
}

quint32 ClampNetTimeout(quint32 seconds) {
    return std::clamp(seconds, kMinNetTimeout, kMaxNetTimeout);
}

SystemSettings LoadSystemSettings(const QString& programFolder) {
    const IniFile file = SettingsFile(programFolder);
    SystemSettings settings;
    settings.Enable1N = ReadBool(file, kSystem, QStringLiteral("Enable1N"), false);
    settings.DeviceType = file.readInt(kSystem, QStringLiteral("DeviceType"), 0);
    settings.ScannerLibrary = file.readString(kSystem, QStringLiteral("ScannerLibrary"));

    // Mirrors SavePassword, which encodes with the same encoding before scrambling.
    QStringDecoder decoder(kSettingsEncoding);
    settings.AdminPwd =
        decoder.decode(UnscrambleText(file.readString(kControl, QStringLiteral("AdminPwd"))));

    settings.DelayTime = file.readInt(kControl, QStringLiteral("DelayTime"), kDefaultDelayTime);
    settings.AutoDisconnect = ReadBool(file, kControl, QStringLiteral("AutoDisconnect"), false);
    settings.EnableTTS = ReadBool(file, kControl, QStringLiteral("EnableTTS"), false);
    settings.AutoDelRec = ReadBool(file, kControl, QStringLiteral("AutoDelRec"), false);
    // Unsigned on purpose: a negative time-out counts as a large one.
    settings.COM_RespTimeout = ClampComTimeout(quint32(
        file.readInt(kControl, QStringLiteral("COM_RespTimeout"), int(kDefaultComTimeout))));
    settings.NET_RespTimeout = ClampNetTimeout(quint32(
        file.readInt(kControl, QStringLiteral("NET_RespTimeout"), int(kDefaultNetTimeout))));

    // Stored as read, unchecked; only an empty entry is replaced.
    settings.DBConnection = file.readString(kControl, QStringLiteral("DBConnection"));
    if (settings.DBConnection.isEmpty())
        settings.DBConnection = OriginalDefaultDBConnection(programFolder);

    settings.SerialPorts = ReadSerialPorts(file);
    return settings;
}

// The edit field and the file share the same limits and default.
std::optional<quint32> ComTimeoutFromEdit(const QString& text) {
    return TimeoutFromEdit(text, kDefaultComTimeout, kMinComTimeout, kMaxComTimeout);
}

std::optional<quint32> NetTimeoutFromEdit(const QString& text) {
    return TimeoutFromEdit(text, kDefaultNetTimeout, kMinNetTimeout, kMaxNetTimeout);
}

bool SaveBaseSettings(const QString& programFolder, const SystemSettings& settings) {
    IniFile file = SettingsFile(programFolder);
    // Every write is tried, so that one failure does not leave the later keys unsaved.
    bool ok =
        file.writeInt(kControl, QStringLiteral("COM_RespTimeout"), int(settings.COM_RespTimeout));
    ok &= file.writeInt(kControl, QStringLiteral("NET_RespTimeout"), int(settings.NET_RespTimeout));
    ok &= WriteBool(file, kControl, QStringLiteral("AutoDisconnect"), settings.AutoDisconnect);
    ok &= WriteBool(file, kControl, QStringLiteral("EnableTTS"), settings.EnableTTS);
    ok &= WriteBool(file, kControl, QStringLiteral("AutoDelRec"), settings.AutoDelRec);
    return ok;
}

// The password is refused rather than stored with characters the encoding would change.
bool SavePassword(const QString& programFolder, const QString& password) {
    QStringEncoder encoder(kSettingsEncoding);
    const QByteArray bytes = encoder.encode(password);
    if (encoder.hasError()) {
        qCWarning(lcApp) << "the password has characters the settings file cannot hold";
        return false;
    }
    IniFile file = SettingsFile(programFolder);
    return file.writeString(kControl, QStringLiteral("AdminPwd"), ScrambleText(bytes));
}

bool SaveDBConnection(const QString& programFolder, const QString& connection) {
    IniFile file = SettingsFile(programFolder);
    return file.writeString(kControl, QStringLiteral("DBConnection"), connection);
}

// Any unknown name, the empty one included, falls back to Blue.
RibbonStyle RibbonStyleFromName(const QString& name) {
    if (name == RibbonStyleName(RibbonStyle::Black))
        return RibbonStyle::Black;
    if (name == RibbonStyleName(RibbonStyle::Silver))
        return RibbonStyle::Silver;
    return RibbonStyle::Blue;
}

// Blue leaves the switch and takes the return after it, which also covers any value outside the
// enumeration.
QString RibbonStyleName(RibbonStyle style) {
    switch (style) {
    case RibbonStyle::Black:
        return QStringLiteral("Black");
    case RibbonStyle::Silver:
        return QStringLiteral("Silver");
    case RibbonStyle::Blue:
        break;
    }
    return QStringLiteral("Blue");
}

namespace {

DockPlace ReadDockPlace(const IniFile& file, const QString& dock) {
    DockPlace place;
    // Only exactly 1 unfolds; 2 or -1 reads as folded.
    place.unfolded = file.readInt(kSystem, dock + QStringLiteral("Unfolded"), 0) == 1;
    // A height of zero or less would hide the list while unfolded: the default instead.
    place.height = std::max(file.readInt(kSystem, dock + QStringLiteral("Height"), 0), 0);
    return place;
}

bool WriteDockPlace(IniFile& file, const QString& dock, const DockPlace& place) {
    // The && stops at a failed first write, so the height is then not written.
    return file.writeInt(kSystem, dock + QStringLiteral("Unfolded"), place.unfolded ? 1 : 0) &&
           file.writeInt(kSystem, dock + QStringLiteral("Height"), place.height);
}

} // namespace

WindowSettings LoadWindowSettings(const QString& programFolder, QSize screen) {
    const IniFile file = SettingsFile(programFolder);
    WindowSettings window;
    window.style = RibbonStyleFromName(
        file.readString(kSystem, QStringLiteral("Style"), RibbonStyleName(RibbonStyle::Blue)));
    window.language =
        file.readString(kSystem, QStringLiteral("Language"), QString::fromLatin1(kDefaultLanguage));
    // The default size is the whole screen minus the taskbar allowance, and a stored size is
    // limited to it.
    const int maxWidth = screen.width();
    const int maxHeight = screen.height() - kTaskbarAllowance;
    int width = file.readInt(kSystem, QStringLiteral("FormWidth"), maxWidth);
    int height = file.readInt(kSystem, QStringLiteral("FormHeight"), maxHeight);
    // A stored size of zero or less would open an invisible window; the full size is what a
    // first start gets anyway.
    if (width <= 0 || width > maxWidth)
        width = maxWidth;
    if (height <= 0 || height > maxHeight)
        height = maxHeight;
    window.size = QSize(width, height);
    // Any other value, including a missing key, leaves `viewAtTop` and `viewLength` as a
    // default-constructed WindowSettings has them.
    const QString align = file.readString(kSystem, QStringLiteral("ViewAlign"), QString());
    if (align == QStringLiteral("alTop") || align == QStringLiteral("alLeft")) {
        window.viewAtTop = align == QStringLiteral("alTop");
        window.viewLength = file.readInt(kSystem, QStringLiteral("ViewLength"), 0);
    }
    window.fleetDock = ReadDockPlace(file, QStringLiteral("FleetDock"));
    window.auditDock = ReadDockPlace(file, QStringLiteral("AuditDock"));
    return window;
}

bool SaveShutdownState(const QString& programFolder, const ShutdownState& state) {
    IniFile file = SettingsFile(programFolder);
    // Matched without regard to case; "SYSCONTROL" Language gets "1" for Chinese and "2" for any
    // other language.
    const bool chinese = state.language.toUpper() == QStringLiteral("CHINESE");
    // The same format the time is read back with, to the second.
    bool ok = file.writeString(kSystem, QStringLiteral("LastRunTime"),
                               state.lastRunTime.toString(QString::fromLatin1(kLastRunTimeFormat)));
    ok &= file.writeString(kSystem, QStringLiteral("Language"), state.language);
    ok &= file.writeInt(kSystem, QStringLiteral("FormWidth"), state.size.width());
    ok &= file.writeInt(kSystem, QStringLiteral("FormHeight"), state.size.height());
    ok &= file.writeString(kControl, QStringLiteral("Language"),
                           chinese ? QStringLiteral("1") : QStringLiteral("2"));
    ok &= file.writeString(kSystem, QStringLiteral("Style"), RibbonStyleName(state.style));
    ok &= file.writeString(kSystem, QStringLiteral("ViewAlign"),
                           state.viewAtTop ? QStringLiteral("alTop") : QStringLiteral("alLeft"));
    ok &= file.writeInt(kSystem, QStringLiteral("ViewLength"), state.viewLength);
    ok &= WriteDockPlace(file, QStringLiteral("FleetDock"), state.fleetDock);
    ok &= WriteDockPlace(file, QStringLiteral("AuditDock"), state.auditDock);
    return ok;
}

// The values are clamped again because `settings` may come from an edit rather than from
// LoadSystemSettings. Widening to 64 bits before multiplying keeps the product from overflowing: 5
// seconds becomes 5000 ms.
link::LinkSettings LinkSettingsFrom(const SystemSettings& settings) {
    link::LinkSettings link;
    link.comResponseTimeout = link::Milliseconds(qint64(ClampComTimeout(settings.COM_RespTimeout)) *
                                                 kMillisecondsPerSecond);
    link.netReadTimeout = link::Milliseconds(qint64(ClampNetTimeout(settings.NET_RespTimeout)) *
                                             kMillisecondsPerSecond);
    // A pause cannot be negative; a stored negative delay means no pause.
    link.delayTime = link::Milliseconds(std::max(settings.DelayTime, 0));
    // The port map is passed on as ReadSerialPorts built it, keyed by COM number.
    link.serialPorts = settings.SerialPorts;
    return link;
}

} // namespace tavrel::app
