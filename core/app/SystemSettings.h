#pragma once

#include "link/LinkSettings.h"

#include <QDateTime>
#include <QMap>
#include <QSize>
#include <QString>
#include <optional>

namespace tavrel::app {

inline constexpr char kSettingsFileName[] = "RIRuzuz.dat";
// The settings file is ANSI text in the code page of the installations it comes from.
inline constexpr char kSettingsEncoding[] = "GBK";

inline constexpr qint32 kDefaultDelayTime = 200; // ms
inline constexpr quint32 kDefaultComTimeout = 2; // s
inline constexpr quint32 kMinComTimeout = 1;
inline constexpr quint32 kMaxComTimeout = 5;
inline constexpr quint32 kDefaultNetTimeout = 5; // s
inline constexpr quint32 kMinNetTimeout = 1;
inline constexpr quint32 kMaxNetTimeout = 20;
inline constexpr int kTaskbarAllowance = 30; // pixels kept free below the main window
inline constexpr char kDefaultLanguage[] = "Chinese";

// What the program reads from `RIRuzuz.dat` once at start-up. Only the base settings dialog,
// the password dialog and the database connection command change it later.
struct SystemSettings {
    QString AdminPwd; // in clear; empty means no login
    qint32 DelayTime = kDefaultDelayTime;
    bool AutoDisconnect = false;
    bool EnableTTS = false;
    bool AutoDelRec = false;
    bool Enable1N = false;
    quint32 COM_RespTimeout = kDefaultComTimeout; // always within 1..5 after loading
    quint32 NET_RespTimeout = kDefaultNetTimeout; // always within 1..20 after loading
    qint32 DeviceType = 0;
    // The fingerprint scanner's library, loaded when the personnel editor opens; empty means no
    // scanner. "simulated:FOLDER" serves fingers from a folder instead (demos, tests).
    QString ScannerLibrary;
    QString DBConnection;           // as stored, or the original default; never empty
    QMap<int, QString> SerialPorts; // COM number -> device, from [SerialPorts] "COM3=..."
};

QString SettingsFilePath(const QString& programFolder);

// A missing file or key, or a value without digits, gives the key's default; time-outs are
// clamped as unsigned numbers, so a stored "-1" is a long time-out, not a short one.
SystemSettings LoadSystemSettings(const QString& programFolder);

// The connection string of a fresh installation: the Jet database "Viz2003.mdb" in the
// program folder.
QString OriginalDefaultDBConnection(const QString& programFolder);
// True for an empty string and for the original default, which both stand for "the
// program's own database in the program folder".
bool IsOriginalDefaultDBConnection(const QString& connection, const QString& programFolder);

quint32 ClampComTimeout(quint32 seconds);
quint32 ClampNetTimeout(quint32 seconds);

// The serial and network time-out edits of the base settings dialog: empty gives the default,
// numbers are pulled into range, and text that is not a number gives nothing (nothing is
// stored then).
std::optional<quint32> ComTimeoutFromEdit(const QString& text);
std::optional<quint32> NetTimeoutFromEdit(const QString& text);

// Writes `COM_RespTimeout`, `NET_RespTimeout`, `AutoDisconnect`, `EnableTTS`, `AutoDelRec`.
bool SaveBaseSettings(const QString& programFolder, const SystemSettings& settings);
// Writes `AdminPwd` scrambled; an empty password removes the login.
bool SavePassword(const QString& programFolder, const QString& password);
bool SaveDBConnection(const QString& programFolder, const QString& connection);

// Ribbon colour scheme; only the exact names "Black" and "Silver" select those two.
enum class RibbonStyle { Blue, Black, Silver };
RibbonStyle RibbonStyleFromName(const QString& name);
QString RibbonStyleName(RibbonStyle style);

// A dock under the work areas: unfolded (its list shown) or folded to its title, and its
// height when unfolded; folded at first, so that the work areas get the room.
struct DockPlace {
    bool unfolded = false;
    int height = 0; // pixels; 0 before the first close: the dock's own default
};

struct WindowSettings {
    RibbonStyle style = RibbonStyle::Blue;
    QString language = QString::fromLatin1(kDefaultLanguage); // language file name, no ".ini"
    QSize size; // never larger than the screen less the task bar allowance
    // Where the terminal list was docked when the program last closed, and its height (top)
    // or width (left); nothing before the first close.
    std::optional<bool> viewAtTop;
    int viewLength = 0;
    DockPlace fleetDock; // the fleet's health on the terminal tab
    DockPlace auditDock; // the audit trail on the records tab
};

// screen: the size of the screen the main window opens on, which it always fills from the
// top-left corner at most.
WindowSettings LoadWindowSettings(const QString& programFolder, QSize screen);

// The window state the program leaves behind when it closes.
struct ShutdownState {
    QDateTime lastRunTime;
    QString language; // the language selector's text
    QSize size;
    RibbonStyle style = RibbonStyle::Blue;
    bool viewAtTop = false; // terminal list docked at the top, else at the left
    int viewLength = 0;     // its height when at the top, else its width
    DockPlace fleetDock;
    DockPlace auditDock;
};

// Writes `LastRunTime`, `Language`, `FormWidth`, `FormHeight`, SYSCONTROL `Language`,
// `Style`, `ViewAlign`, `ViewLength`, then the docks' `FleetDockUnfolded`, `FleetDockHeight`,
// `AuditDockUnfolded`, `AuditDockHeight`, in that order; nothing else in the file changes.
bool SaveShutdownState(const QString& programFolder, const ShutdownState& state);

// What a terminal link takes from the settings.
link::LinkSettings LinkSettingsFrom(const SystemSettings& settings);

} // namespace tavrel::app
