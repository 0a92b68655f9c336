#pragma once

// A program folder with the English language file beside it, and simulated terminals started
// from a JSON description, for the window tests that switch language and talk to terminals.
#include "SimConfig.h"
#include "Simulator.h"

#include <QFile>
#include <memory>

namespace tavrel::test {

inline bool CopyEnglishInto(const QString& programFolder) {
    return QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"),
                       programFolder + QStringLiteral("English.ini"));
}

// The simulator listening; nothing, with `error` said, when the description or the start
// failed.
inline std::unique_ptr<sim::Simulator> StartConfiguredSimulator(const char* json, QString* error) {
    const sim::SimConfig config = sim::ParseSimConfig(json);
    if (!config.ok()) {
        *error = config.error;
        return nullptr;
    }
    auto simulator = std::make_unique<sim::Simulator>(config.terminals);
    if (!simulator->start(error))
        return nullptr;
    return simulator;
}

} // namespace tavrel::test
