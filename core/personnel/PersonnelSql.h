#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tavrel::personnel {

// Prepares the statement and binds every value by its placeholder name (":userid"): typed
// texts never become part of the SQL.
bool RunBound(QSqlQuery& query, const QString& sql, const QVariantMap& values = {});

// The first column of the first row as a number, for "SELECT COUNT(*) ..."; nothing on
// failure, with the error in *error.
std::optional<qint64> CountOf(const QSqlDatabase& db, const QString& sql, const QVariantMap& values,
                              QSqlError* error);

// Whether a `Userinfo` row has this personnel number; nothing on failure.
std::optional<bool> PersonStored(const QSqlDatabase& db, const QString& userid, QSqlError* error);

// A null of the value's type for an empty text, so that no empty strings stand for "none".
QVariant TextOrNull(const QString& text);

// How a read inside a transaction holds the rows it finds until the transaction ends, so that
// writers on other PCs that depend on the same row take turns: Share for a writer that needs
// the row to stay (persons put into a department), Update for one that changes or removes it.
enum class RowLock { None, Share, Update };

// The clause that takes the lock, to end a SELECT with: " FOR SHARE" or " FOR UPDATE" on
// PostgreSQL. SQLite has no row locks and needs none: every transaction holds the database's
// write lock from its start (app/DatabaseTransaction.h).
QString LockClause(const QSqlDatabase& db, RowLock lock);

} // namespace tavrel::personnel
