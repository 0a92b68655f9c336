#pragma once

// What the benchmarks of the desktop program's window set before their application exists.
#include <QLoggingCategory>
#include <QtGlobal>

namespace tavrel::bench {

// The window renders offscreen unless a platform was chosen, and the program's info lines
// stay out of the figures.
inline void PrepareWindowBench() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.*.info=false"));
}

} // namespace tavrel::bench
