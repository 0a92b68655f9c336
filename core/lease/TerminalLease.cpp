/*
 * Builds the lease that fits the database the connection string names, and turns an attempt that
 * did not take the terminal into the text a program shows.
 */
#include "TerminalLease.h"

#include "LeaseLogging.h"
#include "PostgresLease.h"
#include "SqliteLease.h"
#include "app/DatabaseLocation.h"

namespace tavrel::lease {

QString InUseText(const LeaseHolder& holder) {
    return QStringLiteral("terminal in use by %1, program %2").arg(holder.host).arg(holder.pid);
}

QString RefusalText(const LeaseAttempt& attempt) {
    if (attempt.outcome == LeaseAttempt::Outcome::Held)
        return InUseText(attempt.holder);
    return QStringLiteral("terminal lease not taken: %1").arg(attempt.error);
}

std::unique_ptr<TerminalLease> OpenTerminalLease(const QString& connectionString,
                                                 const QString& programFolder) {
    const app::DatabaseLocationResult parsed =
        app::ParseDatabaseLocation(connectionString, programFolder);
    // A connection string that cannot be parsed is logged and yields no lease, as ODBC does; the
    // caller must handle nullptr.
    if (!parsed.location) {
        qCWarning(lcLease) << "no terminal lease: " << parsed.error;
        return nullptr;
    }
    switch (parsed.location->dialect) {
    case app::SqlDialect::Sqlite:
        return std::make_unique<SqliteLease>(*parsed.location);
    case app::SqlDialect::PostgreSql:
        return std::make_unique<PostgresLease>(*parsed.location);
    case app::SqlDialect::Odbc:
        break;
    }
    return nullptr;
}

} // namespace tavrel::lease
