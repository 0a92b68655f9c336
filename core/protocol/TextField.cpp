#include "TextField.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tavrel::protocol {

QByteArray LeadingWholeCharacters(const QString& text, int maxBytes) {
    return EncodeTerminalText(text, maxBytes).bytes;
}

TerminalText EncodeTerminalText(const QString& text, int maxBytes) {
    QStringEncoder encoder(kTerminalTextEncoding);
    TerminalText result;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView given = QStringView(text).sliced(i, width);
        const QByteArray character = encoder.encode(given);
        if (result.bytes.size() + character.size() > maxBytes)
            break;
        result.bytes += character;
        // A character the code page holds reads back as itself.
        result.replaced |=
            QString(QStringDecoder(kTerminalTextEncoding).decode(character)) != given;
        i += width;
    }
    return result;
}

QString DecodeTextField(QByteArrayView field) {
    const auto end = field.indexOf('\0');
    QStringDecoder decoder(kTerminalTextEncoding);
    return decoder.decode(end >= 0 ? field.first(end) : field);
}

} // namespace tavrel::protocol
