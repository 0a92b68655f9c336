#pragma once

#include "timecard/Shift.h"

namespace tavrel::test {

// 08:00 to 17:00, Monday to Friday, five minutes' grace to come late and ten to leave early.
inline timecard::Shift DayShift() {
    return {.id = 1,
            .name = QStringLiteral("Day"),
            .start = 8 * 60,
            .end = 17 * 60,
            .lateGrace = 5,
            .earlyGrace = 10,
            .workDays = timecard::kMondayToFriday};
}

} // namespace tavrel::test
