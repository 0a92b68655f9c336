#pragma once

// A command as a real process that runs until it is told to end, and a pipe as a consumer of
// its output holds it.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace tavrel::test {

// A process that runs until it is told to end, with what it has written so far.
class Background {
public:
    // `prepare` may redirect the process's output before it starts.
    Background(const QString& program, const QStringList& arguments,
               const std::function<void(QProcess&)>& prepare = {}) {
        m_process.setStandardInputFile(QProcess::nullDevice());
        if (prepare)
            prepare(m_process);
        m_process.start(program, arguments);
    }
    ~Background() { kill(); }
    QProcess& process() { return m_process; }

    // Waits until standard output holds `count` lines; false on time-out or exit.
    bool waitForLines(int count, int timeoutMs) {
        return waitFor([&] { return lines().size() >= count; }, timeoutMs);
    }
    bool waitForError(const QString& text, int timeoutMs) {
        return waitFor([&] { return m_err.contains(text); }, timeoutMs);
    }
    // The exit code once it has ended by itself; -1 when it did not end in time or crashed.
    int waitForExit(int timeoutMs) {
        waitFor([] { return false; }, timeoutMs);
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return -1;
        take();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // SIGTERM; the exit code, or -1 when it did not end in time or did not end normally.
    int terminate() {
        m_process.terminate();
        return waitForExit(20000);
    }
    void kill() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        take();
    }
    QStringList lines() const { return m_out.split(u'\n', Qt::SkipEmptyParts); }
    const QString& err() const { return m_err; }

    // Reads what the process writes until `done` holds; false on time-out or exit first.
    bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                take();
                return done();
            }
            m_process.waitForReadyRead(100);
            take();
        }
        return true;
    }

private:
    void take() {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    QProcess m_process;
    QString m_out;
    QString m_err;
};

// A pipe as a consumer of a command's output holds it: the command writes into it as its
// standard output, the test reads what arrived line by line and may close its end, as a
// reader that goes away does.
class OutputPipe {
public:
    OutputPipe() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~OutputPipe() {
        closeReader();
        closeWriter();
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    bool valid() const { return m_fds[1] >= 0; }
    // Makes the pipe the standard output of `process`, which is started afterwards; the
    // process's standard error is still read by QProcess.
    void attach(QProcess& process) {
        const int writer = m_fds[1];
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setChildProcessModifier([writer] { ::dup2(writer, STDOUT_FILENO); });
    }
    // Once the process has started, only it writes into the pipe.
    void closeWriter() {
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
    }
    // The reader goes away: what the pipe still holds is lost, and the next write fails.
    void closeReader() {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    // Reads until `count` whole lines have arrived; false on time-out or end of output.
    bool waitForLines(int count, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (m_lines.size() < count) {
            if (deadline.hasExpired() || m_fds[0] < 0)
                return false;
            pollfd ready{m_fds[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(m_fds[0], buffer, sizeof buffer);
            if (got <= 0)
                return false;
            m_pending.append(buffer, got);
            for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                m_lines << QString::fromUtf8(m_pending.left(end));
                m_pending.remove(0, end + 1);
            }
        }
        return true;
    }
    // The whole lines read so far; a line cut off by the end of what was read is not one.
    const QStringList& lines() const { return m_lines; }

private:
    int m_fds[2];
    QByteArray m_pending;
    QStringList m_lines;
};

} // namespace tavrel::test
