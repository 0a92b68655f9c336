#pragma once

#include <QString>

namespace tavrel::terminal {

// Models that have a bell schedule, door time zones and groups, and short messages.
bool IsExtendedModel(const QString& model);

// Whether the firmware stores record times as seconds: characters 7 and 8 of the version
// text, read as a hexadecimal number, are 0x80 or more. Anything that is not two hexadecimal
// digits there means the older encoding.
bool SecondsTimestamps(const QString& firmwareVersion);

// Whether users travel in the 30-byte format (commands 0x72 and 0x73): the HX, HY and MK-N
// families always, others from firmware "1.53" on (characters 2 to 5 of the version text,
// compared character by character).
bool UsesNewUserFormats(const QString& model, const QString& firmwareVersion);

} // namespace tavrel::terminal
