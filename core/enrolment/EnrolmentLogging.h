/*
 * Declares the enrolment logging category for all enrolment code.
 */
#pragma once

#include <QLoggingCategory>

namespace tavrel::enrolment {
Q_DECLARE_LOGGING_CATEGORY(lcEnrolment)
}
