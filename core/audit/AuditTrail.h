#pragma once

#include "app/DatabaseConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::audit {

// One change the program made to terminals or to the database. Rows are only ever added:
// the program has no way to change or remove one.
struct AuditEntry {
    QDateTime time;
    QString program; // "window" or "cli"
    QString osUser;
    QString operation;
    QString terminals; // labels, comma-separated; empty for a database-only change
    QString result;
};

// Which program writes the rows of this process; set once at start-up.
void SetAuditProgram(const QString& program);
QString AuditProgram();
// The operating-system user running this process.
QString OperatingSystemUser();

// Adds a row stamped now with this process's program and user. A failure is logged (once
// per process) and otherwise ignored: the trail never makes an operation fail.
bool AppendAudit(const app::DatabaseConnection& db, const QString& operation,
                 const QStringList& terminals, const QString& result);

// The rows from `from` to `to` (whole days, either end open), oldest first; nothing when the
// trail cannot be read.
std::optional<std::vector<AuditEntry>> LoadAudit(const app::DatabaseConnection& db,
                                                 const QDate& from = {}, const QDate& to = {});

// "done" or "failed: " and the reason, the result text of a change to the database.
QString ResultText(bool ok, const QString& failure = {});

} // namespace tavrel::audit
