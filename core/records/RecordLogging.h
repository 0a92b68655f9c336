/*
 * Declares the records logging category so other files can log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace tavrel::records {
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
}
