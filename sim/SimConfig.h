#pragma once

#include "TerminalConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavrel::sim {

// The terminals of a config file, or why they could not be read. The file looks like
//   {"terminals": [{"serial": 1001, "model": "MK700", "firmware": "V1.53 80",
//                   "transport": "tcp", "host": "127.0.0.1", "port": 0,
//                   "parameterBlock1": "00 00 00 00 00 00 00 00",
//                   "parameterBlock2": "01 00 00 00 00 01 00 05 00 03 E8 05",
//                   "network": "C0 A8 01 C9 FF FF FF 00 ..." (27 bytes),
//                   "counts": {"users": 3, "fingerprints": 5, "passwords": 1, "cards": 0},
//                   "records": {"generate": 40, "read": 38, "users": [1001, 1002],
//                               "startTime": "2024-03-05 08:00:00", "stepSeconds": 60,
//                               "everySeconds": 10},
//                   "userList": {"generate": 25, "fingerprints": 2, "capacity": 3000},
//                   "faults": {"delayMs": 200, "noise": "00 FF", ...}}, ...]}
// Only "serial" is required. Unknown keys are errors, so that a misspelt fault is not
// silently ignored.
struct SimConfig {
    QList<TerminalConfig> terminals;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

SimConfig ParseSimConfig(const QByteArray& json);
SimConfig LoadSimConfig(const QString& path);

} // namespace tavrel::sim
