/*
 * Declares the lease category that every lease file logs under.
 */
#pragma once

#include <QLoggingCategory>

namespace tavrel::lease {
Q_DECLARE_LOGGING_CATEGORY(lcLease)
}
