/*
 * Defines the enrolment logging category, named "tavrel.enrolment".
 */
#include "EnrolmentLogging.h"

namespace tavrel::enrolment {
Q_LOGGING_CATEGORY(lcEnrolment, "tavrel.enrolment")
}
