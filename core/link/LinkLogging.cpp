/*
 * Defines lcLink as tavrel.link, showing info messages and above by default.
 */
#include "LinkLogging.h"

namespace tavrel::link {
Q_LOGGING_CATEGORY(lcLink, "tavrel.link", QtInfoMsg)
}
