/*
 * Adds or removes the one leading apostrophe that stops a spreadsheet from reading a text value as
 * a formula. SpreadsheetText marks a whole value, and ValueOfSpreadsheetText takes the mark off
 * again.
 */
#include "records/SpreadsheetText.h"

namespace tavrel::records {
namespace {

constexpr QChar kTextMark = u'\'';

bool needsMark(QChar first) {
    switch (first.unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\'':
        return true;
    default:
        return false;
    }
}

} // namespace

void MarkSpreadsheetTextTail(QString& line, qsizetype start) {
    // A start at or past the end of the line is an empty tail, so nothing is inserted.
    if (start < line.size() && needsMark(line[start]))
        line.insert(start, kTextMark);
}

QString SpreadsheetText(const QString& value) {
    QString text = value;
    MarkSpreadsheetTextTail(text, 0);
    return text;
}

QString ValueOfSpreadsheetText(const QString& cell) {
    return cell.startsWith(kTextMark) ? cell.mid(1) : cell;
}

} // namespace tavrel::records
