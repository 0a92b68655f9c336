/*
 * Turns a stored terminal row into what the terminal list shows: an item holding the row plus this
 * session's state, its column texts by sub-item position, and a hint of several lines. Display
 * texts come from the active language's Resource section through LangText, with the Chinese text
 * written here as each key's default.
 */
#include "TerminalItem.h"

#include "ActiveLanguage.h"

namespace tavrel::app {

QString TerminalItem::label() const {
    return record.clientNumber + u'[' + record.clientName + u']';
}

// Number fields come back as decimal text, for example linkMode 2 as "2" and reached as "1" or
// "0"; a position outside 0..10, SubItemCount included, gives an empty string.
QString TerminalItem::subItem(int position) const {
    switch (position) {
    case SubItemNumber:
        return record.clientNumber;
    case SubItemName:
        return record.clientName;
    case SubItemSerial:
        return record.clientid;
    case SubItemLinkMode:
        return QString::number(record.linkMode);
    case SubItemAddress:
        return record.ipAddress;
    case SubItemReached:
        return reached ? QStringLiteral("1") : QStringLiteral("0");
    case SubItemBaudrate:
        // Rows written without a baud rate (network terminals) show the USB code.
        return record.baudrate.isEmpty() ? QString::fromLatin1(kUsbBaudrateCode) : record.baudrate;
    case SubItemRecStatus:
        return QString::number(record.recStatus);
    case SubItemFloor:
        return QString::number(record.floorId);
    case SubItemModel:
        return model;
    case SubItemFirmware:
        return firmware;
    default:
        return {};
    }
}

// Only the row and reached are set; checked keeps its default true, and model and firmware stay
// empty until they are read from the terminal.
TerminalItem TerminalItemFromRecord(const TerminalRecord& record, bool reached) {
    TerminalItem item;
    item.record = record;
    item.reached = reached;
    return item;
}

QString TerminalDetailsHint(const TerminalItem& item) {
    const auto resource = [](const char* key, const QString& defaultText) {
        return LangText(QStringLiteral("Resource"), QString::fromLatin1(key), defaultText);
    };
    QStringList lines{
        resource("MachineID", QStringLiteral("机器编号：")) + item.subItem(SubItemNumber),
        resource("MachineName", QStringLiteral("机器名称：")) + item.subItem(SubItemName),
        resource("MachineSID", QStringLiteral("机器序列号：")) + item.subItem(SubItemSerial),
    };
    const QString address = item.subItem(SubItemAddress);
    // USB gets a link line only; network and RS485 also get an address line, which for RS485 shows
    // the COM port number held in ipAddress; an unknown mode gets neither line, but the state line
    // still follows.
    switch (item.record.linkMode) {
    case kLinkModeUsb:
        lines << resource("MachineFlag10", QStringLiteral("连接方式：USB"));
        break;
    case kLinkModeNetwork:
        lines << resource("MachineFlag20", QStringLiteral("连接方式：网络"))
              << resource("MachineFlag21", QStringLiteral("IP地址：")) + address;
        break;
    case kLinkModeRs485:
        lines << resource("MachineFlag22", QStringLiteral("连接方式：RS485"))
              << resource("MachineFlag11", QStringLiteral("串口号：")) + address;
        break;
    default:
        break;
    }
    lines << (item.reached ? resource("MachineLink2", QStringLiteral("连接状态：正常"))
                           : resource("MachineLink1", QStringLiteral("连接状态：异常")));
    return lines.join(u'\n');
}

} // namespace tavrel::app
