#pragma once

#include <QLoggingCategory>

namespace tavrel::app {
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The program's own diagnostic categories ("tavrel.*") stay quiet below warnings in normal
// use: standard error is for progress and for messages a user should read. `verbose` (the
// --verbose option of both programs) turns every one of them on; QT_LOGGING_RULES and Qt's
// logging configuration files still decide over this, as usual.
void ConfigureDiagnostics(bool verbose);
} // namespace tavrel::app
