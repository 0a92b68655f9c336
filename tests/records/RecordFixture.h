#pragma once

// A small stored world for the record query and export tests: one department, two people
// (one whose name holds a comma and whose duty holds a line break), one terminal, the status
// rows, and records at chosen times.

#include "app/DatabaseQueries.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tavrel::test {

inline const QString kPlainUser = QStringLiteral("123");
inline const QString kQuotedUser = QStringLiteral("7");

inline bool ExecuteAll(const QSqlDatabase& db, const QStringList& statements) {
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

// The schema and the rows every listed record joins with.
inline bool PrepareRecordWorld(const app::DatabaseConnection& connection) {
    app::PrepareSchema(connection);
    if (!app::EnsureStatusRows(connection).table)
        return false;
    return ExecuteAll(
        connection.database(),
        {QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) values(1,'Sales',0)"),
         QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                        "values('123','张三',1,'Clerk')"),
         QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                        "values('7','Li, \"Wei\"',1,'Line\nlead')"),
         QStringLiteral("Insert into FingerClient(Clientid,ClientName,ClientNumber) "
                        "values('1001','Front door','1')")});
}

inline bool StoreRecord(const app::DatabaseConnection& connection, const QString& userid,
                        const QDateTime& time, const QString& checkType = QStringLiteral("I")) {
    app::CheckinoutWriter writer(connection);
    return writer.insert({userid, time, checkType, QStringLiteral("1"), 0, 1}) ==
           app::InsertOutcome::Inserted;
}

} // namespace tavrel::test
