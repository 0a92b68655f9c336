#include "AuditTrail.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace tavrel::audit {
namespace {

Q_LOGGING_CATEGORY(lcAudit, "tavrel.audit")

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QMutex g_programMutex;
QString g_program = QStringLiteral("cli");
std::atomic<bool> g_failureLogged{false};

QString fitted(const QString& text, int width) {
    return text.size() <= width ? text : text.left(width - 1) + QChar(0x2026);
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
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return QStringLiteral("?");
}

bool AppendAudit(const app::DatabaseConnection& db, const QString& operation,
                 const QStringList& terminals, const QString& result) {
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("INSERT INTO AuditTrail (EventTime, Program, OsUser, Operation, "
                                 "Terminals, Result) VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(QDateTime::currentDateTime().toString(kTimeFormat));
    query.addBindValue(AuditProgram());
    query.addBindValue(fitted(OperatingSystemUser(), 64));
    query.addBindValue(fitted(operation, 100));
    query.addBindValue(fitted(terminals.join(QStringLiteral(", ")), 250));
    query.addBindValue(fitted(result, 250));
    if (query.exec())
        return true;
    if (!g_failureLogged.exchange(true))
        qCWarning(lcAudit) << "the audit trail cannot be written:" << query.lastError().text();
    return false;
}

std::optional<std::vector<AuditEntry>> LoadAudit(const app::DatabaseConnection& db,
                                                 const QDate& from, const QDate& to) {
    QString statement = QStringLiteral("SELECT EventTime, Program, OsUser, Operation, Terminals, "
                                       "Result FROM AuditTrail WHERE 1 = 1");
    QVariantList values;
    if (from.isValid()) {
        statement += QStringLiteral(" AND EventTime >= ?");
        values << from.startOfDay().toString(kTimeFormat);
    }
    if (to.isValid()) {
        statement += QStringLiteral(" AND EventTime < ?");
        values << to.addDays(1).startOfDay().toString(kTimeFormat);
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
        entries.push_back({QDateTime::fromString(query.value(0).toString(), kTimeFormat),
                           query.value(1).toString(), query.value(2).toString(),
                           query.value(3).toString(), query.value(4).toString(),
                           query.value(5).toString()});
    }
    return entries;
}

QString ResultText(bool ok, const QString& failure) {
    if (ok)
        return QStringLiteral("done");
    return failure.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + failure;
}

} // namespace tavrel::audit
