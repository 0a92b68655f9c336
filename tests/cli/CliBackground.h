#pragma once

// tavrel-cli as a command that runs until it is told to end (monitor, schedule): a real
// process in a program folder, its output collected as it comes, ended by a signal.
#include "../monitoring/BackgroundProcess.h"

#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>

namespace tavrel::test {

class CliBackground : public Background {
public:
    // Long enough for any command to end on a signal on a machine under load.
    static constexpr int kEndTimeoutMs = 20000;

    CliBackground(const QString& home, const QStringList& arguments)
        : Background(QStringLiteral(TAVREL_CLI_PATH),
                     QStringList{QStringLiteral("--home"), home} + arguments) {}

    // Sends `signal` and waits up to timeoutMs for the end; the exit code, or -1 when it did
    // not end in time or did not end normally.
    int endWith(int signal, int timeoutMs = kEndTimeoutMs) {
        ::kill(pid_t(process().processId()), signal);
        if (!process().waitForFinished(timeoutMs))
            return -1;
        return waitForExit(0); // collects what it wrote last
    }
    bool running() { return process().state() != QProcess::NotRunning; }
};

} // namespace tavrel::test
