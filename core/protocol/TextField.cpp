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
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, width);
        if (!each(character, QByteArray(encoder.encode(character))))
            return;
        i += width;
    }
}

} // namespace

QByteArray LeadingWholeCharacters(const QString& text, int maxBytes) {
    QByteArray bytes;
    ForEachCharacter(text, [&](QStringView, const QByteArray& character) {
        if (bytes.size() + character.size() > maxBytes)
            return false;
        bytes += character;
        return true;
    });
    return bytes;
}

TextFieldFit FitTextField(const QString& text) {
    TextFieldFit fit;
    QStringDecoder decoder(kTerminalTextEncoding);
    ForEachCharacter(text, [&](QStringView character, const QByteArray& bytes) {
        // The code page stands "?" in for what it lacks; only a round trip tells them apart.
        if (fit.unheld.isEmpty() && QString(decoder.decode(bytes)) != character)
            fit.unheld = character.toString();
        fit.bytes += bytes.size();
        return true;
    });
    return fit;
}

QString DecodeTextField(QByteArrayView field) {
    const auto end = field.indexOf('\0');
    QStringDecoder decoder(kTerminalTextEncoding);
    return decoder.decode(end >= 0 ? field.first(end) : field);
}

} // namespace tavrel::protocol
