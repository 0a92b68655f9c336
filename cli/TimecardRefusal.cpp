/*
 * Turns the result of a time card store into the command's exit status. Success passes through,
 * and each refusal the database explains becomes a usage error naming the entry; a database
 * failure prints the driver's error text and exits with failure.
 */
#include "TimecardRefusal.h"

#include "ExitCode.h"
#include "StandardStreams.h"

namespace tavrel::cli {

int StoreRefused(const ParsedOptions& options, const timecard::StoreResult& result,
                 const QString& what) {
    using timecard::StoreOutcome;
    switch (result.outcome) {
    case StoreOutcome::Done:
        return ExitSuccess;
    case StoreOutcome::NotFound:
        return options.usageError(QStringLiteral("unknown %1: %2").arg(what, result.detail));
    case StoreOutcome::Exists:
        return options.usageError(QStringLiteral("%1 %2 exists already").arg(what, result.detail));
    case StoreOutcome::UnknownDepartment:
        return options.usageError(QStringLiteral("unknown department: ") + result.detail);
    case StoreOutcome::UnknownPerson:
        return options.usageError(QStringLiteral("unknown person: ") + result.detail);
    case StoreOutcome::DatabaseError:
        // DatabaseError leaves the switch and reaches the shared failure path below, which prints
        // the database's own error text.
        break;
    }
    err() << "the database refused the change: " << result.error.text() << "\n";
    return ExitFailure;
}

} // namespace tavrel::cli
