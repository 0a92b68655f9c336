#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavrel::protocol {

// Terminals keep names and texts in the system code page, in fields of a fixed number of
// bytes; a field that holds half a character shows garbage on the terminal's screen.
inline constexpr char kTerminalTextEncoding[] = "GBK";

// The text's first bytes in the terminal's code page, cut after the last whole character
// that ends at or before `maxBytes`; not padded.
QByteArray LeadingWholeCharacters(const QString& text, int maxBytes);

// How a text goes into a field: its size in the terminal's code page and the first character
// that code page cannot hold (empty when it holds them all). Such a character would reach the
// terminal as "?", and a text over the field's size would lose its end, so a text that does
// not fit is refused rather than sent changed.
struct TextFieldFit {
    qsizetype bytes = 0;
    QString unheld;
    bool fits(int maxBytes) const { return unheld.isEmpty() && bytes <= maxBytes; }
};
TextFieldFit FitTextField(const QString& text);

// The same bytes, and whether a character among them is one the code page lacks: it travels
// as the code page's replacement, so the terminal shows another text than the one given.
struct TerminalText {
    QByteArray bytes;
    bool replaced = false;
};
TerminalText EncodeTerminalText(const QString& text, int maxBytes);

// The text of a zero-padded field: its bytes up to the first zero byte (or all of them).
QString DecodeTextField(QByteArrayView field);

} // namespace tavrel::protocol
