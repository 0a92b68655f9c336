/*
 * Removes a person's rows from the attendance, shift, leave, pairing and user tables in one
 * transaction, skipping tables the database lacks. Template files are deleted only after the
 * commit succeeds, and every deletion attempt is written to the audit trail with its outcome.
 * `DiscardUnsavedTemplates` deletes only files, and only for a number no stored person has.
 */
#include "PersonDeletion.h"

#include "PersonTemplates.h"
#include "PersonnelSql.h"
#include "app/AppLogging.h"
#include "app/DatabaseTransaction.h"
#include "audit/AuditTrail.h"

#include <QFile>
#include <QSet>

namespace tavrel::personnel {
namespace {

// `Userinfo` last: it is what says the person exists.
constexpr const char* kTables[] = {"Checkinout", "CheckLog",  "Usershift", "UserTempshift",
                                   "UserLeave",  "UserPower", "Userinfo"};

} // namespace

static PersonDeletionResult deletePersonRows(const app::DatabaseConnection& connection,
                                             const QString& programFolder, const QString& userid) {
    const QSqlDatabase db = connection.database();
    PersonDeletionResult result;
    QSet<QString> present;
    // Lower-cased so that a table matches whatever case the database reports its name in.
    for (const QString& table : db.tables())
        present.insert(table.toLower());
    app::DatabaseTransaction transaction(db);
    QSqlQuery query(db);
    for (const char* table : kTables) {
        const QString name = QString::fromLatin1(table);
        // A missing table is skipped, not an error.
        if (!present.contains(name.toLower()))
            continue;
        if (!RunBound(query, QStringLiteral("DELETE FROM %1 WHERE Userid = :userid").arg(name),
                      {{QStringLiteral(":userid"), userid}})) {
            result.error = query.lastError();
            qCWarning(app::lcApp) << "person" << userid << "not deleted:" << result.error.text();
            return result;
        }
    }
    // `Userinfo` is the last statement run, so the affected-row count here is that of the
    // `Userinfo` delete.
    result.personStored = query.numRowsAffected() > 0;
    if (!transaction.commit()) {
        result.error = db.lastError();
        return result;
    }
    result.ok = true;
    // Files are touched only after the commit, so a rolled-back deletion never loses a template. A
    // file that cannot be removed is listed in `filesLeft` and `ok` stays true.
    for (const QString& path : PersonTemplatePaths(programFolder, userid)) {
        if (QFile::exists(path) && !QFile::remove(path))
            result.filesLeft << path;
    }
    return result;
}

QStringList DiscardUnsavedTemplates(const app::DatabaseConnection& db, const QString& programFolder,
                                    const QString& userid) {
    QSqlError error;
    const auto stored = PersonStored(db.database(), userid, &error);
    // A failed lookup (nullopt) and a stored person both keep the files.
    if (!stored || *stored)
        return {};
    QStringList removed;
    for (const QString& path : PersonTemplatePaths(programFolder, userid)) {
        // Removing a file that does not exist fails, so only files actually deleted are listed.
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

PersonDeletionResult DeletePersonData(const app::DatabaseConnection& db,
                                      const QString& programFolder, const QString& userid) {
    const PersonDeletionResult result = deletePersonRows(db, programFolder, userid);
    // The audit entry is written whether or not the deletion succeeded.
    audit::AppendAudit(db, QStringLiteral("person delete ") + userid, {},
                       audit::ResultText(result.ok, result.error.text()));
    return result;
}

} // namespace tavrel::personnel
