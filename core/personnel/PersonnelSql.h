#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tavrel::personnel {

// Where the personnel's reads and writes prepare their statements. Made from a connection (it
// converts, as a single save needs), it prepares each statement anew for each run. Made with
// `reused`, it keeps each statement prepared from its first run on, for the rows of a batch
// in one transaction: preparing takes longer than a lookup through an index, and a batch
// prepares the same few statements for every row. Not to be kept past the transaction.
class PersonnelStatements {
public:
    // Not explicit: every read and write that takes these takes a bare connection too.
    PersonnelStatements(const QSqlDatabase& db, bool reused = false);
    ~PersonnelStatements();
    PersonnelStatements(const PersonnelStatements&) = delete;
    PersonnelStatements& operator=(const PersonnelStatements&) = delete;

    const QSqlDatabase& database() const { return m_db; }

    // The statement with every value bound by its placeholder name (":userid"), run; false
    // when it could not be, with the reason in the query's lastError(). Its rows are read,
    // forward only, before the same statement runs again.
    bool run(const QString& sql, const QVariantMap& values, QSqlQuery** query) const;

private:
    QSqlDatabase m_db;
    bool m_reused;
    struct Prepared {
        std::unique_ptr<QSqlQuery> query;
        bool ready = false;
    };
    // By their text; declared after the connection, they end before it.
    mutable std::unordered_map<QString, Prepared> m_queries;
};

// Prepares the statement and binds every value by its placeholder name (":userid"): typed
// texts never become part of the SQL.
bool RunBound(QSqlQuery& query, const QString& sql, const QVariantMap& values = {});

// The first column of the first row as a number, for "SELECT COUNT(*) ..."; nothing on
// failure, with the error in *error.
std::optional<qint64> CountOf(const PersonnelStatements& db, const QString& sql,
                              const QVariantMap& values, QSqlError* error);

// Whether a `Userinfo` row has this personnel number; nothing on failure.
std::optional<bool> PersonStored(const PersonnelStatements& db, const QString& userid,
                                 QSqlError* error);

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
