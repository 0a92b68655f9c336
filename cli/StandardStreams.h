#pragma once

#include <QTextStream>

namespace tavrel::cli {

// The command's standard output and standard error: one stream each for the whole run, so
// that what different parts of a command write comes out in the order it was written.
QTextStream& out();
QTextStream& err();

} // namespace tavrel::cli
