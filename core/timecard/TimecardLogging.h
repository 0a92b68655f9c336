/*
 * Declares the logging category that timecard code writes its warnings through.
 */
#pragma once

#include <QLoggingCategory>

namespace tavrel::timecard {

Q_DECLARE_LOGGING_CATEGORY(lcTimecard)

} // namespace tavrel::timecard
