/*
 * Builds the fixed dataset that the record benchmarks query. The constants set its shape, and
 * `FillRecords` writes it into a connection whose schema it prepares first. The department, people
 * and terminals are inserted before the records that refer to them.
 */
#pragma once

// A database of many attendance records for the query and export benchmarks: 500 people in
// one department, 4 terminals, the status rows, and one record every 31 seconds from
// 2024-01-01, so that 1,000,000 records cover about a year.

#include "app/DatabaseConnection.h"
#include "app/DatabaseQueries.h"
#include "app/DatabaseTransaction.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusTable.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace tavrel::bench {

inline constexpr int kRecords = 1'000'000;
inline constexpr int kPeople = 500;
inline constexpr int kTerminals = 4;
inline constexpr int kSecondsBetweenRecords = 31;
// The time is in UTC, so the generated timestamps do not depend on the machine's time zone.
inline const QDateTime kFirstRecord(QDate(2024, 1, 1), QTime(0, 0, 7), Qt::UTC);

// The whole fill runs as one transaction through prepared statements; false on any failure.
inline bool FillRecords(const app::DatabaseConnection& connection, int records) {
    // The schema and the status rows have to exist before any insert, so a missing status table
    // ends the fill.
    app::PrepareSchema(connection);
    if (!app::EnsureStatusRows(connection).table)
        return false;
    const QSqlDatabase db = connection.database();
    // Commit happens only at the end, so every early return leaves the transaction uncommitted.
    app::DatabaseTransaction transaction(db);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("Insert into Dept(Deptid,DeptName,SupDeptid) "
                                   "values(1,'Production',0)")))
        return false;
    if (!query.prepare(QStringLiteral("Insert into Userinfo(Userid,Name,Deptid,Duty) "
                                      "values(?,?,1,'Operator')")))
        return false;
    for (int person = 1; person <= kPeople; ++person) {
        query.addBindValue(QString::number(person));
        query.addBindValue(QStringLiteral("Person %1").arg(person));
        if (!query.exec())
            return false;
    }
    if (!query.prepare(QStringLiteral("Insert into FingerClient(Clientid,ClientName,"
                                      "ClientNumber) values(?,?,?)")))
        return false;
    for (int terminal = 1; terminal <= kTerminals; ++terminal) {
        query.addBindValue(QString::number(1000 + terminal));
        query.addBindValue(QStringLiteral("Gate %1").arg(terminal));
        query.addBindValue(QString::number(terminal));
        if (!query.exec())
            return false;
    }
    if (!query.prepare(QStringLiteral("Insert into Checkinout(Userid,CheckTime,CheckType,"
                                      "Sensorid,WorkType,AttFlag) values(?,?,?,?,0,1)")))
        return false;
    const QString in = QStringLiteral("I");
    const QString out = QStringLiteral("O");
    // Each record derives its values from its index `i`. For example, i = 501 gives person 2 and
    // sensor 2 (501 % 4 = 1), type O because i is odd, and a time 15531 seconds after the first
    // record.
    for (int i = 0; i < records; ++i) {
        query.addBindValue(QString::number(1 + i % kPeople));
        query.addBindValue(
            app::DatabaseTimeText(kFirstRecord.addSecs(qint64(i) * kSecondsBetweenRecords)));
        query.addBindValue(i % 2 == 0 ? in : out);
        query.addBindValue(QString::number(1 + i % kTerminals));
        if (!query.exec()) {
            // Only a failed record insert prints its error before returning false.
            QTextStream(stderr) << query.lastError().text() << "\n";
            return false;
        }
    }
    return transaction.commit();
}

} // namespace tavrel::bench
