#include "StandardStreams.h"

#include <cstdio>

namespace tavrel::cli {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

} // namespace tavrel::cli
