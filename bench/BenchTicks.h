#pragma once

// The UI thread's responsiveness as the window benchmarks measure it: the longest gap between
// the ticks of a 1 ms timer on the UI thread.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace tavrel::bench {

inline constexpr int kTickMs = 1;
// Gaps that end this long after the start no longer contain the start's own repaint.
inline constexpr double kSettledAfterMs = 50;

struct Gaps {
    double longestMs = 0;
    double longestAtMs = 0;      // when the longest gap ended, from the start of the measurement
    double longestSettledMs = 0; // the longest of those that ended kSettledAfterMs or later
    double elapsedMs = 0;
};

// Runs the UI thread's event loop with a 1 ms timer, calls `start` from that loop, and goes on
// until `done` says so or `limitMs` passes, keeping the longest time between two ticks. The
// time `start` itself takes on the UI thread counts as a gap too.
inline Gaps MeasureTicks(const std::function<void()>& start, const std::function<bool()>& done,
                         qint64 limitMs) {
    Gaps gaps;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gapMs = double(now - lastTick) / 1e6;
        if (gapMs > gaps.longestMs) {
            gaps.longestMs = gapMs;
            gaps.longestAtMs = double(now) / 1e6;
        }
        if (double(now) / 1e6 >= kSettledAfterMs)
            gaps.longestSettledMs = std::max(gaps.longestSettledMs, gapMs);
        lastTick = now;
        if (done() || now / 1'000'000 >= limitMs)
            loop.quit();
    });
    QTimer::singleShot(0, &loop, start);
    clock.start();
    ticker.start();
    loop.exec();
    gaps.elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    return gaps;
}

} // namespace tavrel::bench
