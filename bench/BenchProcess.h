#pragma once

// Small helpers the record benchmarks share: peak memory, timed child processes, medians.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

namespace tavrel::bench {

// The peak resident memory of this process so far (VmHWM), in KiB; 0 where /proc is missing.
inline qint64 PeakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression peak(QStringLiteral("^VmHWM:\\s*(\\d+)\\s*kB"),
                                         QRegularExpression::MultilineOption);
    const auto match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    QByteArray output;
};

// Runs a program to its end, its standard output into outputFile (or kept when empty).
inline ChildRun RunTimed(const QString& program, const QStringList& arguments,
                         const QString& outputFile = {}) {
    constexpr int kChildTimeoutMs = 10 * 60 * 1000;
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(kChildTimeoutMs))
        return {};
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, seconds,
            process.readAllStandardOutput()};
}

inline QString Sqlite3Program() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

} // namespace tavrel::bench
