/*
 * Converts between QString and the terminals' text bytes in kTerminalTextEncoding. Both encoding
 * paths walk the text one character at a time, counting a surrogate pair as one, and tell by a
 * round trip whether the code page held each character. EncodeTerminalText stops at a byte limit,
 * while FitTextField measures the whole text.
 */
#include "TextField.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tavrel::protocol {

namespace {

// Calls `each(character, its bytes)` for the text's characters in turn while it returns true.
template <typename Each>
void ForEachCharacter(const QString& text, Each each) {
    QStringEncoder encoder(kTerminalTextEncoding);
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by another unit takes two units; one at the end of the text
        // stands alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, width);
        if (!each(character, QByteArray(encoder.encode(character))))
            return;
        i += width;
    }
}

// The code page stands "?" in for what it lacks; only a round trip tells them apart.
bool HeldByCodePage(QStringView character, const QByteArray& bytes) {
    return QString(QStringDecoder(kTerminalTextEncoding).decode(bytes)) == character;
}

} // namespace

QByteArray LeadingWholeCharacters(const QString& text, int maxBytes) {
    return EncodeTerminalText(text, maxBytes).bytes;
}

TerminalText EncodeTerminalText(const QString& text, int maxBytes) {
    TerminalText result;
    ForEachCharacter(text, [&](QStringView character, const QByteArray& bytes) {
        // The first character whose bytes would pass maxBytes ends the text, so no character is
        // cut in half; with maxBytes 0 the result is empty.
        if (result.bytes.size() + bytes.size() > maxBytes)
            return false;
        result.bytes += bytes;
        result.replaced |= !HeldByCodePage(character, bytes);
        return true;
    });
    return result;
}

TextFieldFit FitTextField(const QString& text) {
    TextFieldFit fit;
    ForEachCharacter(text, [&](QStringView character, const QByteArray& bytes) {
        // Only the first unheld character is recorded, while bytes counts the whole text with no
        // limit.
        if (fit.unheld.isEmpty() && !HeldByCodePage(character, bytes))
            fit.unheld = character.toString();
        fit.bytes += bytes.size();
        return true;
    });
    return fit;
}

QString DecodeTextField(QByteArrayView field) {
    const auto end = field.indexOf('\0');
    QStringDecoder decoder(kTerminalTextEncoding);
    // Decoding ends at the first zero byte, and a field with no zero byte is decoded whole.
    return decoder.decode(end >= 0 ? field.first(end) : field);
}

} // namespace tavrel::protocol
