#include "CommandIcons.h"

#include <QHash>
#include <QImage>
#include <QPixmap>

namespace tavrel::ui {
namespace {

// The sizes the program shows icons at: menus, the status bar and the ribbon, and twice these
// for screens that scale by two.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64};
constexpr int kFadedAlphaPercent = 35;

struct IconSource {
    const char* theme; // freedesktop icon name, or empty: the program's own only
    const char* file;  // in the resources' "icons" folder, without ".svg"
};

// Theme names are given only where the meaning is the theme's own; the terminal and personnel
// commands keep the program's icons everywhere.
const QHash<QString, IconSource>& IconSources() {
    static const QHash<QString, IconSource> sources{
        {QStringLiteral("S_AddC"), {"", "terminal-add"}},
        {QStringLiteral("S_ModifyC"), {"", "terminal-edit"}},
        {QStringLiteral("S_DelC"), {"", "terminal-delete"}},
        {QStringLiteral("S_SyncTime"), {"", "clock-sync"}},
        {QStringLiteral("S_Init"), {"", "device-reset"}},
        {QStringLiteral("S_Set"), {"", "settings"}},
        {QStringLiteral("S_SetRing"), {"", "bell"}},
        {QStringLiteral("S_SetGroup"), {"", "time-groups"}},
        {QStringLiteral("S_ReadNewRec"), {"", "records-new"}},
        {QStringLiteral("S_ReadRec"), {"", "records-all"}},
        {QStringLiteral("S_DelRec"), {"", "records-clear"}},
        {QStringLiteral("S_Backup"), {"", "people-backup"}},
        {QStringLiteral("S_Restore"), {"", "people-restore"}},
        {QStringLiteral("S_Start"), {"", "monitor-start"}},
        {QStringLiteral("S_End"), {"", "monitor-stop"}},
        {QStringLiteral("S_AddU"), {"", "person-add"}},
        {QStringLiteral("S_ModifyU"), {"", "person-edit"}},
        {QStringLiteral("S_DelU"), {"", "person-delete"}},
        {QStringLiteral("S_Move"), {"", "department-move"}},
        {QStringLiteral("S_SetPower"), {"", "permission-set"}},
        {QStringLiteral("S_Copypower"), {"", "permission-copy"}},
        {QStringLiteral("S_DownFP"), {"", "fingerprint-download"}},
        {QStringLiteral("S_ImportU"), {"", "people-import"}},
        {QStringLiteral("S_ExportU"), {"", "people-export"}},
        {QStringLiteral("S_UpFP"), {"", "fingerprint-upload"}},
        {QStringLiteral("S_DelU2"), {"", "person-delete"}},
        {QStringLiteral("S_SearchU"), {"", "search-person"}},
        {QStringLiteral("S_Search"), {"edit-find", "search"}},
        {QStringLiteral("S_Export"), {"document-export", "export"}},
        {QStringLiteral("T_Report"), {"", "timecard"}},
        {QStringLiteral("T_Export"), {"document-export", "export"}},
        {QStringLiteral("T_Arrivals"), {"", "chart-arrivals"}},
        {QStringLiteral("T_Presence"), {"", "chart-presence"}},
        {QStringLiteral("T_Shifts"), {"", "shifts"}},
        {QStringLiteral("S_BaseSet"), {"preferences-system", "options"}},
        {QStringLiteral("S_State"), {"", "statuses"}},
        {QStringLiteral("S_AutoDown"), {"", "schedule"}},
        {QStringLiteral("S_OP"), {"dialog-password", "password"}},
        {QStringLiteral("S_DB"), {"", "database"}},
        {QStringLiteral("S_Exit"), {"application-exit", "exit"}},
        {QStringLiteral("S_All"), {"", "check-all"}},
        {QStringLiteral("S_Other"), {"", "check-invert"}},
        {QStringLiteral("S_UP"), {"", "dock-top"}},
        {QStringLiteral("S_Left"), {"", "dock-left"}},
        {QStringLiteral("S_Setlan"), {"network-wired", "network"}},
        {QStringLiteral("S_UnitInfo"), {"dialog-information", "information"}},
        {QStringLiteral("S_OpenDoor"), {"", "door"}},
        {QStringLiteral("S_Message"), {"", "message"}},
        {QStringLiteral("S_ClearMG"), {"", "admin-clear"}},
        {QStringLiteral("SP_Stop"), {"process-stop", "stop"}},
        {QStringLiteral("dxRibbon1ApplicationButton"), {"", "menu"}},
    };
    return sources;
}

// The disabled look of an icon: its shapes in grey, faint, so that it recedes on the light and on
// the dark colour schemes alike (a style's own disabled icon turns light, which on a dark
// ribbon stands out more than the enabled icon).
QPixmap Faded(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * kFadedAlphaPercent / 100);
        }
    }
    QPixmap faded = QPixmap::fromImage(image);
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    return faded;
}

} // namespace

QIcon CommandIcon(const QString& name) {
    const auto found = IconSources().constFind(name);
    if (found == IconSources().constEnd())
        return {};
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(found->file)));
    const QString theme = QString::fromLatin1(found->theme);
    const QIcon source = theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
    QIcon icon;
    for (const int size : kIconSizes) {
        const QPixmap pixmap = source.pixmap(QSize(size, size));
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(Faded(pixmap), QIcon::Disabled);
    }
    return icon;
}

} // namespace tavrel::ui
