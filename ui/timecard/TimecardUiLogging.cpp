/*
 * Defines the attendance reports tab's logging category, "tavrel.ui.timecard".
 */
#include "timecard/TimecardUiLogging.h"

namespace tavrel::ui {

Q_LOGGING_CATEGORY(lcTimecardUi, "tavrel.ui.timecard")

} // namespace tavrel::ui
