#pragma once

// tavrel-cli as a command that runs until it is told to end (monitor, schedule): a real
// process in a program folder, its output collected as it comes, ended by a signal.
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>

namespace tavrel::test {

class CliBackground {
public:
    // Long enough for any command to end on a signal on a machine under load.
    static constexpr int kEndTimeoutMs = 20000;

    CliBackground(const QString& home, const QStringList& arguments) {
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TAVREL_CLI_PATH),
                        QStringList{QStringLiteral("--home"), home} + arguments);
    }
    ~CliBackground() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    CliBackground(const CliBackground&) = delete;
    CliBackground& operator=(const CliBackground&) = delete;

    // Waits until standard output holds `count` lines; false on time-out or exit.
    bool waitForLines(int count, int timeoutMs) {
        return waitFor([&] { return lines().size() >= count; }, timeoutMs);
    }
    bool waitForError(const QString& text, int timeoutMs) {
        return waitFor([&] { return m_err.contains(text); }, timeoutMs);
    }
    // Waits until `done` holds while the command runs, reading its output meanwhile; false on
    // time-out or exit.
    bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
            take();
        }
        return true;
    }
    // Sends `signal` and waits up to timeoutMs for the end; the exit code, or -1 when it did
    // not end in time or did not end normally.
    int endWith(int signal, int timeoutMs = kEndTimeoutMs) {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        take();
        return m_process.exitCode();
    }
    int terminate() { return endWith(SIGTERM); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QStringList lines() const { return m_out.split(u'\n', Qt::SkipEmptyParts); }
    const QString& err() const { return m_err; }

private:
    void take() {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    QProcess m_process;
    QString m_out;
    QString m_err;
};

} // namespace tavrel::test
