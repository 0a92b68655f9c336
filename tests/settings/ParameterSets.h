#pragma once

#include "settings/TerminalParameters.h"

namespace tavrel::test {

// Every field at the largest value a terminal takes, each list on its last item but the
// template update, so that no two neighbouring bytes are alike.
inline settings::TerminalParameters MaximumParameters() {
    settings::TerminalParameters p;
    p.password = QStringLiteral("999999");
    p.sleepMinutes = 250;
    p.volume = 5;
    p.dateFormat = 2;
    p.timeFormat = 1;
    p.precision = 2;
    p.recordAlarm = 5000;
    p.repeatMinutes = 250;
    p.workCode = 1;
    p.realTime = 1;
    p.bell = 1;
    p.templateUpdate = 0;
    p.wiegandMode = 2;
    p.wiegandArea = 254;
    p.lockSeconds = 15;
    return p;
}

} // namespace tavrel::test
