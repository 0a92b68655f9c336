#pragma once

#include "protocol/TextField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrel::settings {

inline constexpr int kStatusCount = 16;
inline constexpr int kStatusNameSize = 10;
inline constexpr int kStatusListSize = 1 + kStatusCount * kStatusNameSize;

// The 161-byte block of the list write. `texts` holds status 0 first; the list sent is the
// longest run of named statuses from 0, a status being named when its text is neither empty
// nor its own number. Names are cut after the last whole character within 10 bytes and
// carry no terminator when they fill the slot.
QByteArray EncodeStatusList(const QStringList& texts);

// A status name that would be sent (see EncodeStatusList) but that the terminal cannot hold
// whole: over 10 bytes, or with a character its code page lacks.
struct StatusNameRefusal {
    int status = 0;
    QString text;
    protocol::TextFieldFit fit;
};
// The first such name, status 0 first; nothing when every name sent fits.
std::optional<StatusNameRefusal> CheckStatusNames(const QStringList& texts);
// Why, in the active language ("StatusNameRefused"), saying that nothing was sent.
QString StatusNameRefusalText(const StatusNameRefusal& refusal);

// The names of the statuses in use, status 0 first; nothing for a short block or a count
// above 16.
std::optional<QStringList> DecodeStatusList(QByteArrayView data);

// The texts the status table takes from a list read: the names for the statuses in use,
// each other status its number.
QStringList StatusTextsFromList(const QStringList& names);

// Whether a status text names its status: neither empty nor the status's own number.
bool NamesStatus(const QString& text, int status);
// The texts for a terminal that holds `held` (the names of its statuses in use): each status
// `texts` names takes that name, every other keeps the terminal's.
QStringList MergeStatusTexts(const QStringList& texts, const QStringList& held);

} // namespace tavrel::settings
