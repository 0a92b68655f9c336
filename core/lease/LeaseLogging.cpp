/*
 * Defines the lease category, with messages below info level off by default.
 */
#include "LeaseLogging.h"

namespace tavrel::lease {
Q_LOGGING_CATEGORY(lcLease, "tavrel.lease", QtInfoMsg)
}
