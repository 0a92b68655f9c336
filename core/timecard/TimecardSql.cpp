/*
 * Helpers for the time card store. RunStatement binds the values in order only after a successful
 * prepare, and logs a refusal and records it in the caller's StoreResult. Audited writes an audit
 * row for a successful or database-failed result and returns that result unchanged.
 */
#include "timecard/TimecardSql.h"

#include "audit/AuditTrail.h"
#include "timecard/TimecardLogging.h"

#include <QSqlError>

namespace tavrel::timecard {

bool RunStatement(QSqlQuery& query, const QString& statement, const QVariantList& values,
                  StoreResult* result) {
    if (query.prepare(statement)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
    }
    // This line is reached when either prepare or exec fails, and lastError reports whichever step
    // failed.
    qCWarning(lcTimecard) << "a time card statement failed:" << query.lastError().text();
    if (result) {
        result->outcome = StoreOutcome::DatabaseError;
        result->error = query.lastError();
    }
    return false;
}

StoreResult Audited(const app::DatabaseConnection& db, const QString& operation,
                    const StoreResult& result) {
    if (result.ok() || result.outcome == StoreOutcome::DatabaseError)
        audit::AppendAudit(db, operation, {}, audit::ResultText(result.ok(), result.error.text()));
    return result;
}

} // namespace tavrel::timecard
