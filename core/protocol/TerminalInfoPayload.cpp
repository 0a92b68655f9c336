#include "TerminalInfoPayload.h"

namespace tavrel::protocol {
namespace {

// The first `width` bytes, or fewer when the data is shorter, each byte one character.
QByteArrayView field(QByteArrayView data, int width) {
    return data.first(std::min<qsizetype>(data.size(), width));
}

QString textBeforeZero(QByteArrayView text) {
    const auto end = text.indexOf('\0');
    return QString::fromLatin1(end >= 0 ? text.first(end) : text);
}

} // namespace

QString DecodeModelName(QByteArrayView data) {
    return textBeforeZero(field(data, kModelNameSize));
}

QString DecodeFirmwareVersion(QByteArrayView data) {
    return QString::fromLatin1(field(data, kFirmwareVersionSize));
}

QString FirmwareVersionText(QByteArrayView data) {
    return textBeforeZero(field(data, kFirmwareVersionSize));
}

} // namespace tavrel::protocol
