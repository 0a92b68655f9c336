/*
 * Defines the tavrel.app logging category and installs the filter rules that switch the tavrel.*
 * categories between verbose and quiet.
 */
#include "AppLogging.h"

namespace tavrel::app {
Q_LOGGING_CATEGORY(lcApp, "tavrel.app", QtInfoMsg)

void ConfigureDiagnostics(bool verbose) {
    QLoggingCategory::setFilterRules(verbose ? QStringLiteral("tavrel.*=true")
                                             : QStringLiteral("tavrel.*.debug=false\n"
                                                              "tavrel.*.info=false"));
}
} // namespace tavrel::app
