#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavrel::protocol {

inline constexpr int kModelNameSize = 8;
inline constexpr int kTerminalInfoBlockSize = 16;
inline constexpr int kFirmwareVersionSize = 8;

// The model read's data: up to 8 bytes of text, ending at the first zero byte.
QString DecodeModelName(QByteArrayView data);

// The first 8 bytes of the terminal-information block: the firmware version text, each byte
// one character. Shorter data gives what there is.
QString DecodeFirmwareVersion(QByteArrayView data);
// The firmware version as a person reads it: a short text is padded with zero bytes, which
// are not part of it.
QString FirmwareVersionText(QByteArrayView data);

} // namespace tavrel::protocol
