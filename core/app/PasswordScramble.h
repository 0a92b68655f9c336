#pragma once

#include <QByteArray>
#include <QString>

namespace tavrel::app {

// Fixed for good: every stored `AdminPwd` depends on them.
inline constexpr quint16 kScrambleStartKey = 0x3A7D;
inline constexpr quint16 kScrambleMultiplier = 0x5C2B;
inline constexpr quint16 kScrambleAddend = 0x1F47;

// Keeps the administrator password from being readable in the settings file; it is not
// encryption. Each byte becomes two capital letters, the first between "A" and "J".
QString ScrambleText(const QByteArray& plain, quint16 startKey = kScrambleStartKey);

// The inverse for any text: a last letter without a partner is ignored, and characters other
// than capital letters (a hand-edited file) give some byte rather than a failure.
QByteArray UnscrambleText(const QString& stored, quint16 startKey = kScrambleStartKey);

} // namespace tavrel::app
