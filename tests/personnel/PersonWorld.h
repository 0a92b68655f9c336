/*
 * Helpers that build persons, store them through SavePerson in Add mode and read tables back as
 * colon-joined text, over a database that TAVREL_PERSON_WORLD opens empty, upgrades with
 * PrepareSchema and fills with five terminals. That macro fetches a "dialect" column, so its test
 * needs a data function that adds one, such as TAVREL_BOTH_DIALECTS. RefuseOnTable installs a
 * trigger, so a later write fails on chosen rows; for each dialect it emits that dialect's own
 * trigger syntax.
 */
#pragma once

// An upgraded empty database of either dialect with a few registered terminals, and helpers
// that store persons and read back what the tables hold.

#include "PostgresCluster.h"
#include "app/SchemaUpgrade.h"
#include "app/TerminalRegistry.h"
#include "personnel/PersonStore.h"
#include "personnel/UserRecord.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace tavrel::test {

// Terminal n on floor n % 5, serial 1000 + n.
inline bool RegisterTerminals(const app::DatabaseConnection& db, const QList<int>& numbers) {
    // Each number yields one terminal: 13 gives number "13", serial "1013", name "Gate 13" and
    // floor 13 % kFloorCount.
    for (const int n : numbers) {
        app::TerminalInput input;
        input.number = QString::number(n);
        input.serial = QString::number(1000 + n);
        input.name = QStringLiteral("Gate %1").arg(n);
        input.floorId = n % app::kFloorCount;
        // Stops at the first refused terminal; the ones added before it stay in the database.
        if (!app::AddTerminal(db, input).ok())
            return false;
    }
    return true;
}

inline personnel::Person NewPerson(const QString& userid, const QString& name = {}) {
    personnel::Person person;
    person.userid = userid;
    // An empty name gets a default, so NewPerson("7") is named "Person 7".
    person.name = name.isEmpty() ? QStringLiteral("Person %1").arg(userid) : name;
    return person;
}

inline bool AddPerson(const app::DatabaseConnection& db, const personnel::Person& person,
                      const QStringList& terminals = {}) {
    // The terminal numbers go to SavePerson with the person; on failure the userid and the save
    // message are logged, so a failed setup can be traced in the test output.
    const auto result = personnel::SavePerson(db, person, personnel::SaveMode::Add, terminals);
    if (!result.ok())
        qWarning() << person.userid << personnel::PersonSaveMessage(result);
    return result.ok();
}

// A person with every column filled, texts with quotes and wide characters.
inline personnel::Person FullPerson() {
    personnel::Person person = NewPerson(QStringLiteral("1024"), QStringLiteral("王小明"));
    person.cardnum = QStringLiteral("1234567");
    // Stored as text, so the password must read back as "0012", not 12.
    person.pwd = QStringLiteral("0012"); // leading zeros are part of the password
    person.sex = QStringLiteral("男");
    person.groupid = 16;
    person.mgFlag = personnel::kAdministratorFlag;
    person.userFlag = 3;
    person.idCard = QStringLiteral("110101199001011234");
    person.nation = QStringLiteral("汉");
    person.polity = QStringLiteral("团员");
    person.duty = QStringLiteral("Clerk");
    person.educated = QStringLiteral("本科");
    person.specialty = QStringLiteral("Physics");
    person.telephone = QStringLiteral("010-12345678");
    person.mobile = QStringLiteral("13800000000");
    person.nativePlace = QStringLiteral("北京");
    person.address = QStringLiteral("O'Hare Road 1");
    person.birthday = QDate(1990, 1, 1);
    // A leap day, valid only in leap years such as 2020.
    person.employDate = QDate(2020, 2, 29);
    // The length 5 is given so the bytes after the embedded NUL are kept; without it the array
    // would end after "BM".
    person.picture = QByteArray("BM\x00\x01\xff", 5);
    return person;
}

// Rows of a statement, each row's columns joined with ":".
inline QStringList Rows(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    if (!query.exec(statement)) {
        qWarning() << statement << query.lastError().text();
        // A single "<failed>" row, so an expectation of no rows cannot pass when the statement
        // itself failed.
        return {QStringLiteral("<failed>")};
    }
    QStringList rows;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << query.value(i).toString();
        // One row with values 3 and 1 becomes "3:1".
        rows << columns.join(u':');
    }
    return rows;
}

// The person's pairings as "terminal:PowerFlag", by terminal number.
inline QStringList PairingsOf(const app::DatabaseConnection& db, const QString& userid) {
    return Rows(db, QStringLiteral("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = "
                                   "'%1' ORDER BY ClientNumber")
                        .arg(userid));
}

inline bool Execute(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    if (query.exec(statement))
        return true;
    qWarning() << statement << query.lastError().text();
    return false;
}

// Makes the database refuse the statements on `table` whose row meets `condition` (SQL on
// NEW or OLD), as a real failure in the middle of a write. `event`: "INSERT" or "DELETE".
inline bool RefuseOnTable(const app::DatabaseConnection& db, const QString& table,
                          const QString& event, const QString& condition) {
    // The name comes from the table and the event; for UserPower and DELETE it is
    // "refuse_userpower_delete". Calling again with the same pair would try to create a second
    // object of that name.
    const QString name = QStringLiteral("refuse_%1_%2").arg(table.toLower(), event.toLower());
    // In SQLite the WHEN clause picks the rows, and RAISE(ABORT) fails the whole statement.
    if (db.dialect() == app::SqlDialect::Sqlite)
        return Execute(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %4 WHEN %3 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(name, event, condition, table));
    // PostgreSQL needs a trigger function first. Returning OLD for a delete and NEW otherwise lets
    // unmatched rows go through; a BEFORE row trigger that returned NULL would silently skip them.
    return Execute(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; "
                                      "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; "
                                      "END $$")
                           .arg(name, condition)) &&
           Execute(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                      "EXECUTE FUNCTION %1()")
                           .arg(name, event, table));
}

inline bool RefuseOnUserPower(const app::DatabaseConnection& db, const QString& event,
                              const QString& condition) {
    return RefuseOnTable(db, QStringLiteral("UserPower"), event, condition);
}

inline bool RefuseDeletingPairings(const app::DatabaseConnection& db) {
    // Only deletes of the pairings of person "5" fail; the pairings of any other person can still
    // be removed.
    return RefuseOnUserPower(db, QStringLiteral("DELETE"), QStringLiteral("OLD.Userid = '5'"));
}

} // namespace tavrel::test

// Adds a row named "sqlite" and one named "postgresql", each carrying its dialect.
#define TAVREL_BOTH_DIALECTS()                                                                     \
    TAVREL_DIALECT_COLUMN();                                                                       \
    QTest::newRow("sqlite") << tavrel::app::SqlDialect::Sqlite;                                    \
    QTest::newRow("postgresql") << tavrel::app::SqlDialect::PostgreSql

// An upgraded empty database of the row's dialect with terminals 1, 2, 3, 10 and 13.
#define TAVREL_PERSON_WORLD(databases, connection)                                                 \
    QFETCH(tavrel::app::SqlDialect, dialect);                                                      \
    TAVREL_OPEN_EMPTY(databases, dialect, connection);                                             \
    QVERIFY(tavrel::app::PrepareSchema(*connection).complete());                                   \
    QVERIFY(tavrel::test::RegisterTerminals(*connection, {1, 2, 3, 10, 13}))
