#pragma once

#include "link/FrameLog.h"

#include <QString>
#include <memory>

namespace tavrel::app {

// A quarter of a year of frame logs: enough to look back at a dispute over a month's records,
// without the Log folder growing for ever beside a terminal polled every few seconds.
inline constexpr int kDefaultFrameLogDays = 90;

// `[System] FrameLogDays` of `RIRuzuz.dat` (this program's own key): the days of daily frame
// logs kept, today's among them; 0 keeps them all, a missing key keeps the default.
int FrameLogDays(const QString& programFolder);

// The daily frame log of the program folder's Log folder, keeping `FrameLogDays` days.
std::shared_ptr<link::FrameLog> OpenFrameLog(const QString& programFolder);

} // namespace tavrel::app
