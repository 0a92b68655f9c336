#pragma once

#include <QString>
#include <QTextStream>

namespace tavrel::cli {

// The command's standard output and standard error: one stream each for the whole run, so
// that what different parts of a command write comes out in the order it was written.
QTextStream& out();
QTextStream& err();

// Standard output for lines another program consumes: each line goes out whole and at once,
// and one that cannot be written (a full disk, a reader that has gone) is told rather than
// lost without a word. A reader that has gone is a write error here, not a signal that ends
// the process, so that the command can say so and end in order.
class CheckedOutput {
public:
    CheckedOutput();

    // False once a line could not be written; nothing is written after that.
    bool writeLine(const QString& line);
    // Why the first line that failed could not be written.
    const QString& error() const { return m_error; }

private:
    QString m_error;
};

} // namespace tavrel::cli
