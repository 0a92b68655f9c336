/*
 * Declares lcLink, the logging category the link code writes to.
 */
#pragma once

#include <QLoggingCategory>

namespace tavrel::link {
Q_DECLARE_LOGGING_CATEGORY(lcLink)
}
