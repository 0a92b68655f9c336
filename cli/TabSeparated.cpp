/*
 * Escapes each field and joins the fields with tabs; a field that needs no escaping is returned
 * unchanged.
 */
#include "TabSeparated.h"

#include <algorithm>

namespace tavrel::cli {
namespace {

// Tab, line feed and carriage return are in the Other_Control category, so they are not plain here
// and go through appendEscaped.
bool isPlain(QChar c) {
    return c != u'\\' && c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
           c != QChar::ParagraphSeparator;
}

void appendEscaped(QString& out, QChar c) {
    switch (c.unicode()) {
    case u'\\':
        out += QStringLiteral("\\\\");
        return;
    case u'\t':
        out += QStringLiteral("\\t");
        return;
    case u'\n':
        out += QStringLiteral("\\n");
        return;
    case u'\r':
        out += QStringLiteral("\\r");
        return;
    default:
        break;
    }
    // Control characters all lie below U+00A0; the two separators are the rest.
    if (c.unicode() > 0xFF)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
}

} // namespace

QString EscapedField(const QString& field) {
    // The fast path skips building a new string when every character is plain.
    if (std::all_of(field.cbegin(), field.cend(), isPlain))
        return field;
    QString escaped;
    escaped.reserve(field.size() + 8);
    for (const QChar c : field) {
        if (isPlain(c))
            escaped += c;
        else
            appendEscaped(escaped, c);
    }
    return escaped;
}

QString TabSeparated(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u'\t';
        line += EscapedField(fields[i]);
    }
    return line;
}

} // namespace tavrel::cli
