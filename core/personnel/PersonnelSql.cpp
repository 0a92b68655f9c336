/*
 * Runs personnel statements with values bound by placeholder name, keeping one prepared query per
 * SQL text. On top of that it builds small helpers: a count read, a stored-number test, NULL for
 * empty text, and the row-lock clause.
 */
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

PersonnelStatements::PersonnelStatements(const QSqlDatabase& db, bool reused)
    : m_db(db), m_reused(reused) {}

PersonnelStatements::~PersonnelStatements() = default;

bool PersonnelStatements::run(const QString& sql, const QVariantMap& values,
                              QSqlQuery** query) const {
    // `operator[]` adds an unprepared entry for a new text. When statements are not reused, every
    // run replaces the query, which discards the previous result set.
    Prepared& prepared = m_queries[sql];
    if (!prepared.ready || !m_reused) {
        prepared.query = std::make_unique<QSqlQuery>(m_db);
        prepared.query->setForwardOnly(true);
        // One that failed is prepared again at its next run.
        prepared.ready = prepared.query->prepare(sql);
    }
    *query = prepared.query.get();
    if (!prepared.ready)
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        prepared.query->bindValue(it.key(), it.value());
    return prepared.query->exec();
}

std::optional<qint64> CountOf(const PersonnelStatements& db, const QString& sql,
                              const QVariantMap& values, QSqlError* error) {
    QSqlQuery* query = nullptr;
    // A statement that runs but yields no row also counts as a failure.
    if (!db.run(sql, values, &query) || !query->next()) {
        if (error)
            *error = query->lastError();
        return std::nullopt;
    }
    const qint64 count = query->value(0).toLongLong();
    // Releasing the result lets a reused statement run again cleanly.
    query->finish();
    return count;
}

std::optional<bool> PersonStored(const PersonnelStatements& db, const QString& userid,
                                 QSqlError* error) {
    const auto count =
        CountOf(db, QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid = :userid"),
                {{QStringLiteral(":userid"), userid}}, error);
    return count ? std::optional<bool>(*count > 0) : std::nullopt;
}

QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString LockClause(const QSqlDatabase& db, RowLock lock) {
    // Every driver other than QPSQL gets an empty clause, so the same SELECT text works there
    // unchanged.
    if (lock == RowLock::None || db.driverName() != QLatin1String("QPSQL"))
        return {};
    return lock == RowLock::Share ? QStringLiteral(" FOR SHARE") : QStringLiteral(" FOR UPDATE");
}

} // namespace tavrel::personnel
