/*
 * Defines the timecard logging category under the name "tavrel.timecard".
 */
#include "timecard/TimecardLogging.h"

namespace tavrel::timecard {

Q_LOGGING_CATEGORY(lcTimecard, "tavrel.timecard")

} // namespace tavrel::timecard
