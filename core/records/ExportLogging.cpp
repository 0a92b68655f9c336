/*
 * Defines the export log category; debug messages are off unless enabled.
 */
#include "records/ExportLogging.h"

namespace tavrel::records {
Q_LOGGING_CATEGORY(lcExport, "tavrel.export", QtInfoMsg)
}
