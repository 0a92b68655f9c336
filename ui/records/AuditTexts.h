#pragma once

#include <QString>

namespace tavrel::ui {

// The audit trail stores what was done in the writer's own words: a window command's handler
// name ("S_SetRing") or a command line's phrase ("terminal add 9"), and an English result
// ("done", "2[Ghost] unreachable; 5 records"). These give the caption of the command and the
// result in the active language; what they do not know is shown as stored.
QString AuditOperationText(const QString& stored);
QString AuditResultText(const QString& stored);

} // namespace tavrel::ui
