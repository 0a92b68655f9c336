#include "TerminalInfoPayload.h"

namespace tavrel::protocol {

QString DecodeModelName(QByteArrayView data) {
    QByteArrayView text = data.first(std::min<qsizetype>(data.size(), kModelNameSize));
    const auto end = text.indexOf('\0');
    if (end >= 0)
        text = text.first(end);
    return QString::fromLatin1(text);
}

QString DecodeFirmwareVersion(QByteArrayView data) {
    return QString::fromLatin1(data.first(std::min<qsizetype>(data.size(), kFirmwareVersionSize)));
}

} // namespace tavrel::protocol
