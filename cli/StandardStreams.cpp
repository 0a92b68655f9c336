/*
 * Provides process-wide out() and err() streams, plus CheckedOutput. CheckedOutput flushes out()
 * and then writes each line straight to the standard output descriptor. It retries interrupted
 * writes and records the first failure, after which it writes nothing more.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tavrel::cli {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

CheckedOutput::CheckedOutput() {
    // Ignoring SIGPIPE makes a write to a closed pipe fail with EPIPE instead of ending the
    // process; it stays ignored afterwards.
    std::signal(SIGPIPE, SIG_IGN);
}

bool CheckedOutput::writeLine(const QString& line) {
    if (!m_error.isEmpty())
        return false;
    // Whatever the shared stream still holds goes first, so lines keep their order.
    out().flush();
    const QByteArray bytes = (line + u'\n').toUtf8();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(STDOUT_FILENO, bytes.constData() + written,
                                     std::size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as a failure too, so the loop cannot spin forever.
        if (step <= 0) {
            m_error = QString::fromLocal8Bit(step < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        written += step;
    }
    return true;
}

} // namespace tavrel::cli
