#pragma once

#include <QString>
#include <QStringList>

namespace tavrel::cli {

// Lines that scripts split at tabs and line breaks: a name a terminal sent, or a text typed
// into a file, may hold either, and would shift every later field or start a false line. Each
// field is written with a backslash before what would break it: "\t", "\n" and "\r" for a tab
// and the line breaks, "\\" for a backslash, and "\xHH" (two hexadecimal digits) for any
// other control character; U+2028 and U+2029, which some readers take as line breaks, are
// "\u2028" and "\u2029". Everything else is written as it is, so that a line without such
// characters reads as before.
QString EscapedField(const QString& field);

// The fields, each escaped, joined by tabs.
QString TabSeparated(const QStringList& fields);

} // namespace tavrel::cli
