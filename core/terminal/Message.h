#pragma once

#include "TerminalSession.h"

#include <initializer_list>

namespace tavrel::terminal {

// A text of section "Message": its key and the built-in default, looked up in the active
// language when it is shown.
struct Message {
    const char* key;
    const char* defaultText;

    QString text() const { return MessageText(key, QString::fromUtf8(defaultText)); }
    // The text with each "%d" in turn replaced by the next number.
    QString format(std::initializer_list<int> numbers) const;
};

} // namespace tavrel::terminal
