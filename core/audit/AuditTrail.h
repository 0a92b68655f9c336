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
// the program has no way to change or remove one, and each carries a hash of its content and
// of the row before it, so that a row changed, added or removed behind the program's back
// shows (`VerifyAudit`).
struct AuditEntry {
    QDateTime time;  // with its offset from UTC; local time for rows written without one
    QString program; // "window" or "cli"
    QString osUser;
    QString operation;
    QString terminals; // labels, comma-separated; empty for a database-only change
    QString result;
};

// Which program writes the rows of this process; set once at start-up.
void SetAuditProgram(const QString& program);
QString AuditProgram();
// The operating-system user running this process: the account of its real user id, which
// the environment cannot change (on Windows the logged-on user's name).
QString OperatingSystemUser();

// A time as the trail stores and shows it: ISO 8601 with the offset from UTC
// ("2026-03-02T10:00:00+01:00"). A time without an offset (a row written before the trail
// kept them) keeps the old local form "2026-03-02 10:00:00".
QString AuditTimeText(const QDateTime& time);

// Adds a row stamped now with this process's program and user, chained onto the last row
// inside one write transaction, so that programs appending at once never chain onto the same
// row. A failure is logged (once per process) and otherwise ignored: the trail never makes an
// operation fail.
bool AppendAudit(const app::DatabaseConnection& db, const QString& operation,
                 const QStringList& terminals, const QString& result);

// The rows from `from` to `to` (whole days of the writer's clock, either end open), oldest
// first; nothing when the trail cannot be read.
std::optional<std::vector<AuditEntry>> LoadAudit(const app::DatabaseConnection& db,
                                                 const QDate& from = {}, const QDate& to = {});

// What checking the chain found.
struct AuditVerification {
    qint64 verified = 0; // rows that matched, up to the first that did not
    // The first row whose hash is not that of its content and the row before it (or that has
    // none): it was changed or added outside the program, or a row before it was removed.
    std::optional<qint64> brokenLogid;
    QString brokenTime;
};
// Checks every row of the trail in order; nothing when the trail cannot be read. A chain
// cannot tell that rows were cut off its end: compare the count with one taken earlier.
std::optional<AuditVerification> VerifyAudit(const app::DatabaseConnection& db);

// "done" or "failed: " and the reason, the result text of a change to the database.
QString ResultText(bool ok, const QString& failure = {});

} // namespace tavrel::audit
