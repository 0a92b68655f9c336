#include "TextField.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tavrel::protocol {

QByteArray LeadingWholeCharacters(const QString& text, int maxBytes) {
    QStringEncoder encoder(kTerminalTextEncoding);
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = encoder.encode(QStringView(text).sliced(i, width));
        if (bytes.size() + character.size() > maxBytes)
            break;
        bytes += character;
        i += width;
    }
    return bytes;
}

QString DecodeTextField(QByteArrayView field) {
    const auto end = field.indexOf('\0');
    QStringDecoder decoder(kTerminalTextEncoding);
    return decoder.decode(end >= 0 ? field.first(end) : field);
}

} // namespace tavrel::protocol
