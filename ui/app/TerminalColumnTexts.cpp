#include "TerminalColumnTexts.h"

#include "app/ActiveLanguage.h"

namespace tavrel::ui {
namespace {

QString ResourceText(const char* key, const char* defaultText) {
    return app::LangText(QStringLiteral("Resource"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

QString LinkText(const app::TerminalItem& item) {
    switch (item.record.linkMode) {
    case app::kLinkModeUsb:
        return ResourceText("ListLinkUSB", "USB");
    case app::kLinkModeNetwork:
        return ResourceText("ListLinkTCP", "TCP");
    case app::kLinkModeRs485:
        return ResourceText("ListLinkRS485", "RS485 串口 COM%d")
            .replace(QStringLiteral("%d"), item.subItem(app::SubItemAddress));
    default:
        return item.subItem(app::SubItemLinkMode);
    }
}

// The codes the terminal dialog stores: "5" with a USB link, which runs at 57600 baud, and "1"
// on an RS485 bus, which runs at 9600. A network link has no baud rate.
QString BaudText(const app::TerminalItem& item) {
    if (item.record.linkMode == app::kLinkModeNetwork)
        return QString();
    const QString code = item.subItem(app::SubItemBaudrate);
    if (code == QLatin1String("5"))
        return QStringLiteral("57600");
    if (code == QLatin1String("1"))
        return QStringLiteral("9600");
    return code;
}

} // namespace

QString ShownSubItem(const app::TerminalItem& item, int subItem) {
    switch (subItem) {
    case app::SubItemLinkMode:
        return LinkText(item);
    case app::SubItemBaudrate:
        return BaudText(item);
    case app::SubItemReached:
        return QString(); // the mark shows it
    case app::SubItemFloor:
        return FloorText(item.record.floorId);
    default:
        return item.subItem(subItem);
    }
}

QString FloorText(int floorId) {
    const int node = floorId + 1; // node 0 is every floor
    return app::LangText(QStringLiteral("FrmMain"),
                         QStringLiteral("cxTreeView2.Items[%1].Text").arg(node),
                         QStringLiteral("第%1组").arg(node));
}

} // namespace tavrel::ui
