#pragma once

// tavrel-cli as the tests run it: a real process, its own standard input closed so that a
// confirmation it asks is refused, its output and exit status collected.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tavrel::test {

struct CliResult {
    int exitCode = -1; // -1 also when it did not end in time
    QString out;
    QString err;

    // Standard output line by line, the "[yyyy-MM-dd HH:mm:ss]" stamp of result lines removed.
    QStringList lines() const {
        QStringList result;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            result << (line.startsWith(u'[') ? line.mid(21) : line);
        return result;
    }
};

inline CliResult RunCli(const QStringList& arguments, int timeoutMs = 30000) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(TAVREL_CLI_PATH), arguments);
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The same in a program folder.
inline CliResult RunCliIn(const QString& home, const QStringList& arguments,
                          int timeoutMs = 30000) {
    return RunCli(QStringList{QStringLiteral("--home"), home} + arguments, timeoutMs);
}

} // namespace tavrel::test
