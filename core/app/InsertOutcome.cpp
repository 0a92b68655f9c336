#include "InsertOutcome.h"

namespace tavrel::app {

namespace {

// SQLite extended result codes (the driver turns extended codes on).
constexpr int kSqliteConstraintUnique = 2067;
constexpr int kSqliteConstraintPrimaryKey = 1555;
// SQLSTATE of a unique violation.
const QString kPostgresUniqueViolation = QStringLiteral("23505");

} // namespace

InsertOutcome ClassifyInsertError(const QSqlError& error, SqlDialect dialect) {
    if (error.type() == QSqlError::NoError)
        return InsertOutcome::Inserted;
    const QString code = error.nativeErrorCode().trimmed();
    switch (dialect) {
    case SqlDialect::Sqlite: {
        bool isNumber = false;
        const int value = code.toInt(&isNumber);
        if (isNumber && (value == kSqliteConstraintUnique || value == kSqliteConstraintPrimaryKey))
            return InsertOutcome::Duplicate;
        return InsertOutcome::Failed;
    }
    case SqlDialect::PostgreSql:
        return code == kPostgresUniqueViolation ? InsertOutcome::Duplicate : InsertOutcome::Failed;
    case SqlDialect::Odbc:
        // The ODBC layer reports one SQLSTATE (23000) for every integrity failure, unique or
        // not, so a duplicate cannot be proven there; counting it as failed loses nothing.
        return InsertOutcome::Failed;
    }
    return InsertOutcome::Failed;
}

} // namespace tavrel::app
