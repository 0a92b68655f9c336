#include "AuditTrail.h"

#include "AuditChain.h"
#include "app/DatabaseTransaction.h"
#include "app/QueryRows.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace tavrel::audit {
namespace {

Q_LOGGING_CATEGORY(lcAudit, "tavrel.audit")

// The form of rows written before times carried their offset.
const QString kLocalTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// The widths of the columns; PostgreSQL refuses longer text.
constexpr int kUserWidth = 64;
constexpr int kOperationWidth = 100;
constexpr int kTextWidth = 250;

// The PostgreSQL advisory lock of appending programs: a key above 2^32, so that it cannot be
// the key of a terminal's serial number ("tavAudit" in ASCII).
constexpr qint64 kAppendLockKey = 0x7461764175646974;

QMutex g_programMutex;
QString g_program = QStringLiteral("cli");
std::atomic<bool> g_failureLogged{false};

// Cut to `width` characters with an ellipsis, never between the halves of a surrogate pair:
// the hash is taken over what the database stores.
QString fitted(const QString& text, int width) {
    if (text.size() <= width)
        return text;
    qsizetype kept = width - 1;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

#ifdef Q_OS_UNIX
QString accountOfRealUser() {
    const uid_t uid = getuid();
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    // An id without an account (a container's user) is still told apart from others.
    return QStringLiteral("uid %1").arg(uid);
}
#endif

void logFailure(const QString& what, const QString& error) {
    if (!g_failureLogged.exchange(true))
        qCWarning(lcAudit) << what << error;
}

// The hash of the last row, read inside the caller's write transaction so that no other
// program appends in between: SQLite's transaction took the write lock at its start; on
// PostgreSQL every appending program takes one advisory lock until its commit (a lock that
// needs no right on the table beyond inserting).
std::optional<QString> lastHash(const app::DatabaseConnection& db, QString* error) {
    QSqlQuery query(db.database());
    if ((db.dialect() == app::SqlDialect::PostgreSql &&
         !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kAppendLockKey))) ||
        !query.exec(QStringLiteral("SELECT RowHash FROM AuditTrail ORDER BY Logid DESC LIMIT 1"))) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    return query.next() ? query.value(0).toString() : QString();
}

bool appendRow(const app::DatabaseConnection& db, const AuditRowText& row, QString* error) {
    app::DatabaseTransaction transaction(db.database());
    if (!transaction.active()) {
        *error = db.database().lastError().text();
        return false;
    }
    const auto previous = lastHash(db, error);
    if (!previous)
        return false;
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("INSERT INTO AuditTrail (EventTime, Program, OsUser, Operation, "
                                 "Terminals, Result, RowHash) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QString* value :
         {&row.time, &row.program, &row.osUser, &row.operation, &row.terminals, &row.result})
        query.addBindValue(*value);
    query.addBindValue(AuditRowHash(row, *previous));
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    if (!transaction.commit()) {
        *error = db.database().lastError().text();
        return false;
    }
    return true;
}

QDateTime parsedTime(const QString& text) {
    const QDateTime withOffset = QDateTime::fromString(text, Qt::ISODate);
    return withOffset.isValid() ? withOffset : QDateTime::fromString(text, kLocalTimeFormat);
}

AuditRowText rowAt(const QSqlQuery& query, int first) {
    return {query.value(first).toString(),     query.value(first + 1).toString(),
            query.value(first + 2).toString(), query.value(first + 3).toString(),
            query.value(first + 4).toString(), query.value(first + 5).toString()};
}

} // namespace

void SetAuditProgram(const QString& program) {
    const QMutexLocker lock(&g_programMutex);
    g_program = program;
}

QString AuditProgram() {
    const QMutexLocker lock(&g_programMutex);
    return g_program;
}

QString OperatingSystemUser() {
#ifdef Q_OS_UNIX
    // The real user id does not change while the process runs.
    static const QString user = accountOfRealUser();
    return user;
#else
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    return QStringLiteral("?");
#endif
}

QString AuditTimeText(const QDateTime& time) {
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(kLocalTimeFormat);
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

bool AppendAudit(const app::DatabaseConnection& db, const QString& operation,
                 const QStringList& terminals, const QString& result) {
    const QDateTime now = QDateTime::currentDateTime();
    const AuditRowText row{AuditTimeText(now.toOffsetFromUtc(now.offsetFromUtc())),
                           AuditProgram(),
                           fitted(OperatingSystemUser(), kUserWidth),
                           fitted(operation, kOperationWidth),
                           fitted(terminals.join(QStringLiteral(", ")), kTextWidth),
                           fitted(result, kTextWidth)};
    QString error;
    if (appendRow(db, row, &error))
        return true;
    logFailure(QStringLiteral("the audit trail cannot be written:"), error);
    return false;
}

std::optional<std::vector<AuditEntry>> LoadAudit(const app::DatabaseConnection& db,
                                                 const QDate& from, const QDate& to) {
    QString statement = QStringLiteral("SELECT %1 FROM AuditTrail WHERE 1 = 1")
                            .arg(QString::fromLatin1(kAuditChainColumns));
    // A bare date sorts before every time of its day and after every time of the day before,
    // in either form a row may hold ("2026-03-02T..." and "2026-03-02 ...").
    QVariantList values;
    if (from.isValid()) {
        statement += QStringLiteral(" AND EventTime >= ?");
        values << from.toString(kDateFormat);
    }
    if (to.isValid()) {
        statement += QStringLiteral(" AND EventTime < ?");
        values << to.addDays(1).toString(kDateFormat);
    }
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(statement + QStringLiteral(" ORDER BY Logid"));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCWarning(lcAudit) << "the audit trail cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    std::vector<AuditEntry> entries;
    while (query.next()) {
        const AuditRowText row = rowAt(query, 0);
        entries.push_back({parsedTime(row.time), row.program, row.osUser, row.operation,
                           row.terminals, row.result});
    }
    if (!app::AllRowsRead(query)) {
        qCWarning(lcAudit) << "the audit trail cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    return entries;
}

std::optional<AuditVerification> VerifyAudit(const app::DatabaseConnection& db) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Logid, %1, RowHash FROM AuditTrail ORDER BY Logid")
                        .arg(QString::fromLatin1(kAuditChainColumns)))) {
        qCWarning(lcAudit) << "the audit trail cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    AuditVerification verification;
    QString previous;
    while (query.next()) {
        const AuditRowText row = rowAt(query, 1);
        const QString stored = query.value(7).toString();
        if (stored != AuditRowHash(row, previous)) {
            verification.brokenLogid = query.value(0).toLongLong();
            verification.brokenTime = row.time;
            break;
        }
        ++verification.verified;
        previous = stored;
    }
    if (!app::AllRowsRead(query)) {
        qCWarning(lcAudit) << "the audit trail cannot be read:" << query.lastError().text();
        return std::nullopt;
    }
    return verification;
}

QString ResultText(bool ok, const QString& failure) {
    if (ok)
        return QStringLiteral("done");
    return failure.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + failure;
}

} // namespace tavrel::audit
