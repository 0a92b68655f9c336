#include "PersonnelSql.h"

#include <QVariant>

namespace tavrel::personnel {

bool RunBound(QSqlQuery& query, const QString& sql, const QVariantMap& values) {
    if (!query.prepare(sql))
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    return query.exec();
}

std::optional<qint64> CountOf(const QSqlDatabase& db, const QString& sql, const QVariantMap& values,
                              QSqlError* error) {
    QSqlQuery query(db);
    if (!RunBound(query, sql, values) || !query.next()) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

std::optional<bool> PersonStored(const QSqlDatabase& db, const QString& userid, QSqlError* error) {
    const auto count =
        CountOf(db, QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid = :userid"),
                {{QStringLiteral(":userid"), userid}}, error);
    return count ? std::optional<bool>(*count > 0) : std::nullopt;
}

QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString LockClause(const QSqlDatabase& db, RowLock lock) {
    if (lock == RowLock::None || db.driverName() != QLatin1String("QPSQL"))
        return {};
    return lock == RowLock::Share ? QStringLiteral(" FOR SHARE") : QStringLiteral(" FOR UPDATE");
}

} // namespace tavrel::personnel
