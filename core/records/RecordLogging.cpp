/*
 * Defines the records logging category, enabled from info messages upward by default.
 */
#include "RecordLogging.h"

namespace tavrel::records {
Q_LOGGING_CATEGORY(lcRecords, "tavrel.records", QtInfoMsg)
}
