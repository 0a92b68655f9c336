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

} // namespace tavrel::personnel
