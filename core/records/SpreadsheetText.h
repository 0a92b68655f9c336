#pragma once

#include <QString>

namespace tavrel::records {

// A spreadsheet that opens a text or CSV file runs a cell beginning with "=", "+", "-", "@", a
// tab or a carriage return as a formula: a name received from a terminal or typed into the
// editor could fetch a link or compute on the reader's machine. Such a value is written with a
// leading apostrophe, which spreadsheets take as "this is text". A value that itself begins
// with an apostrophe gets one too, so that taking one leading apostrophe off always gives the
// value back, whatever it was.

// Puts the apostrophe before the value that makes up the end of line from `start` on, when
// the value needs it; the value is looked at in place.
void MarkSpreadsheetTextTail(QString& line, qsizetype start);

// The value as a file holds it.
QString SpreadsheetText(const QString& value);

// The value a file cell stands for: one leading apostrophe taken off.
QString ValueOfSpreadsheetText(const QString& cell);

} // namespace tavrel::records
