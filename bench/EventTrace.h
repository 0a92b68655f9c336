/*
 * Records every event the application's own thread delivers while tracing is on, and reads those
 * records back afterwards. `notify` wraps each delivery and stores its start and end times from
 * one clock, its nesting depth, its event type, its receiver and whether it was a tick of the
 * timer `MeasureTicks` runs. `startTrace` must come before the measurement and `stopTrace` after
 * it. The two print methods only read the stored list, one around the longest gap between ticks
 * and one over the whole trace.
 */
#pragma once

// What the UI thread did during its longest gap: every event it delivered, timed, as an
// application that wraps the delivery. The gaps are those between two ticks of the 1 ms timer
// that BenchTicks.h runs, recognised by their interval.
#include "BenchTicks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QMetaEnum>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace tavrel::bench {

class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Starts keeping what is delivered, forgetting what was kept before.
    void startTrace() {
        m_deliveries.clear();
        m_clock.start();
        m_tracing = true;
    }
    void stopTrace() { m_tracing = false; }

    bool notify(QObject* receiver, QEvent* event) override {
        // Deliveries on other threads pass straight through, so the list and `m_depth` are only
        // touched from the application's thread.
        if (!m_tracing || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const auto type = event->type();
        const bool tick = type == QEvent::Timer && isTicker(receiver);
        // An index rather than a reference: nested deliveries push further entries and may
        // reallocate the vector before this one is finished.
        const std::size_t at = m_deliveries.size();
        m_deliveries.push_back(
            {m_clock.nsecsElapsed(), 0, m_depth, type, tick, describe(receiver)});
        // Any delivery made while this one is handled is stored one level deeper; `m_depth` is 0
        // only for deliveries made straight from the event loop.
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        // The end time is written after every nested entry was added, so an entry's span covers
        // all of its nested ones.
        m_deliveries[at].endNs = m_clock.nsecsElapsed();
        return result;
    }

    // Prints the deliveries between the two ticks furthest apart: the top-level ones, the
    // nested ones of `nestedMs` or more, and how many nested deliveries of each type there were.
    void printLongestGap(QTextStream& out, double nestedMs = 0.5) const {
        std::size_t from = 0, to = 0, last = 0;
        bool seen = false;
        qint64 longest = -1;
        for (std::size_t i = 0; i < m_deliveries.size(); ++i) {
            if (!m_deliveries[i].tick)
                continue;
            // Gaps are measured between the start times of consecutive ticks. For example, ticks
            // starting at 10.0 ms and 14.5 ms give a gap of 4.5 ms, and it replaces the longest
            // only if it is strictly longer.
            if (seen && m_deliveries[i].startNs - m_deliveries[last].startNs > longest) {
                longest = m_deliveries[i].startNs - m_deliveries[last].startNs;
                from = last;
                to = i;
            }
            seen = true;
            last = i;
        }
        // With fewer than two ticks, `longest` stays at -1.
        if (longest < 0) {
            out << "no ticks traced\n";
            return;
        }
        out << "longest traced gap: " << ms(longest) << " ms\n";
        QMap<QString, int> nestedTypes;
        qint64 delivered = 0;
        // Only entries strictly between the two ticks are listed. The first tick's own handling is
        // therefore counted under outside deliveries.
        for (std::size_t i = from + 1; i < to; ++i) {
            const Delivery& d = m_deliveries[i];
            const qint64 took = d.endNs - d.startNs;
            if (d.depth == 0)
                delivered += took;
            else
                ++nestedTypes[typeName(d.type)];
            // Every nested delivery is counted by type, but only long ones are printed. With the
            // default of 0.5, a nested delivery of 0.3 ms is counted and not printed.
            if (d.depth == 0 || double(took) / 1e6 >= nestedMs)
                out << QString(2 * (d.depth + 1), QLatin1Char(' ')) << ms(took) << " ms "
                    << typeName(d.type) << " -> " << d.receiver << "\n";
        }
        out << "  delivered at top level: " << ms(delivered)
            << " ms; outside deliveries: " << ms(longest - delivered) << " ms\n  nested:";
        for (auto it = nestedTypes.cbegin(); it != nestedTypes.cend(); ++it)
            out << " " << it.key() << "=" << it.value();
        out << "\n";
    }

    // Prints the `count` longest top-level deliveries of the whole trace, each with the longest
    // delivery nested in it: what blocks the thread, apart from when it happened.
    void printLongestDeliveries(QTextStream& out, std::size_t count = 8) const {
        std::vector<std::size_t> top;
        for (std::size_t i = 0; i < m_deliveries.size(); ++i)
            if (m_deliveries[i].depth == 0)
                top.push_back(i);
        const auto took = [this](std::size_t i) {
            return m_deliveries[i].endNs - m_deliveries[i].startNs;
        };
        // The indices are sorted by duration, longest first.
        std::sort(top.begin(), top.end(),
                  [&](std::size_t a, std::size_t b) { return took(a) > took(b); });
        // If `count` is more than there are top-level deliveries, all of them are kept.
        top.resize(std::min(top.size(), count));
        out << "longest deliveries while monitoring:\n";
        for (const std::size_t i : top) {
            out << "  " << ms(took(i)) << " ms " << typeName(m_deliveries[i].type) << " -> "
                << m_deliveries[i].receiver << "\n";
            std::size_t inner = i;
            // Entries are stored in start order, so those that start after `i` and before it ends
            // lie inside it. Depth 1 picks only its direct children.
            for (std::size_t j = i + 1;
                 j < m_deliveries.size() && m_deliveries[j].startNs < m_deliveries[i].endNs; ++j)
                if (m_deliveries[j].depth == 1 && (inner == i || took(j) > took(inner)))
                    inner = j;
            if (inner != i)
                out << "    longest inside: " << ms(took(inner)) << " ms "
                    << typeName(m_deliveries[inner].type) << " -> " << m_deliveries[inner].receiver
                    << "\n";
        }
    }

private:
    struct Delivery {
        qint64 startNs;
        qint64 endNs;
        int depth;
        QEvent::Type type;
        bool tick;
        QString receiver;
    };

    // A tick is recognised by interval and timer type alone, so any precise QTimer of 1 ms counts
    // as one.
    static bool isTicker(QObject* receiver) {
        const auto* timer = qobject_cast<QTimer*>(receiver);
        return timer && timer->interval() == kTickMs && timer->timerType() == Qt::PreciseTimer;
    }
    // The result has the form "Class name in ParentClass parentName".
    static QString describe(QObject* receiver) {
        QString text = QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            text += QLatin1Char(' ') + receiver->objectName();
        if (const QObject* parent = receiver->parent())
            text += QStringLiteral(" in ") +
                    QString::fromLatin1(parent->metaObject()->className()) + QLatin1Char(' ') +
                    parent->objectName();
        return text;
    }
    static QString typeName(QEvent::Type type) {
        // `valueToKey` gives null for types without a name, such as custom event numbers, and then
        // the number is printed instead.
        const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return name ? QString::fromLatin1(name) : QString::number(int(type));
    }
    static QString ms(qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 2); }

    // The clock restarts with each `startTrace`, so every stored time is relative to that call.
    QElapsedTimer m_clock;
    std::vector<Delivery> m_deliveries;
    int m_depth = 0;
    bool m_tracing = false;
};

} // namespace tavrel::bench
