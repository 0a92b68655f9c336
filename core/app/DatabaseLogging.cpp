#include "DatabaseLogging.h"

namespace tavrel::app {
Q_LOGGING_CATEGORY(lcDb, "tavrel.db", QtInfoMsg)
}
