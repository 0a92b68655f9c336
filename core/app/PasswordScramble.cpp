/*
 * Turns bytes into pairs of capital letters and back again using a running 16-bit key. Each byte
 * is XORed with the key's high byte, and the key then advances from the scrambled byte. Because of
 * this, the unscrambler can rebuild the same key sequence from the stored letters alone.
 */
#include "PasswordScramble.h"

namespace tavrel::app {

namespace {

constexpr int kLettersInAlphabet = 26;

quint16 NextKey(quint16 key, quint8 scrambled) {
    // The cast keeps the new key modulo 65536.
    return static_cast<quint16>((quint32(scrambled) + key) * kScrambleMultiplier + kScrambleAddend);
}

quint8 HighByte(quint16 key) {
    return static_cast<quint8>(key >> 8);
}

} // namespace

QString ScrambleText(const QByteArray& plain, quint16 startKey) {
    QString stored;
    stored.reserve(plain.size() * 2);
    quint16 key = startKey;
    for (const char byte : plain) {
        const auto scrambled = static_cast<quint8>(static_cast<quint8>(byte) ^ HighByte(key));
        key = NextKey(key, scrambled);
        // A scrambled byte of 200 becomes 'H' (200 / 26 = 7) and 'S' (200 % 26 = 18); since 255 /
        // 26 is 9, the first letter is never past 'J'.
        stored.append(QChar(u'A' + scrambled / kLettersInAlphabet));
        stored.append(QChar(u'A' + scrambled % kLettersInAlphabet));
    }
    return stored;
}

QByteArray UnscrambleText(const QString& stored, quint16 startKey) {
    QByteArray plain;
    const qsizetype pairs = stored.size() / 2;
    plain.reserve(pairs);
    quint16 key = startKey;
    for (qsizetype i = 0; i < pairs; ++i) {
        // Unsigned arithmetic keeps characters below "A" well defined: modulo 256 as stored.
        const quint32 high = quint32(stored.at(2 * i).unicode()) - u'A';
        const quint32 low = quint32(stored.at(2 * i + 1).unicode()) - u'A';
        // The cast to 8 bits turns 7 * 26 + 18 back into 200 and folds letters outside A to Z into
        // some byte.
        const auto scrambled = static_cast<quint8>(kLettersInAlphabet * high + low);
        plain.append(static_cast<char>(scrambled ^ HighByte(key)));
        key = NextKey(key, scrambled);
    }
    return plain;
}

} // namespace tavrel::app
