#pragma once

// A database that refuses records as a full disk or a lost server would, for the download
// tests on either database.
#include "app/DatabaseConnection.h"

#include <QSqlQuery>

namespace tavrel::test {

inline bool RunStatement(const app::DatabaseConnection& db, const QString& statement) {
    QSqlQuery query(db.database());
    return query.exec(statement);
}

// Makes the database refuse every record of this person as a full disk or a lost server would
// (not as a duplicate): a trigger, on PostgreSQL with its function, both named "refuse".
inline bool refuseRecordsOf(const app::DatabaseConnection& db, const QString& userid) {
    if (db.dialect() == app::SqlDialect::Sqlite)
        return RunStatement(
            db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Checkinout WHEN "
                               "NEW.Userid='%1' BEGIN SELECT RAISE(ABORT,'disk full'); END")
                    .arg(userid));
    return RunStatement(db,
                        QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF "
                                       "NEW.Userid='%1' THEN RAISE EXCEPTION 'disk full'; END IF; "
                                       "RETURN NEW; END $$ LANGUAGE plpgsql")
                            .arg(userid)) &&
           RunStatement(
               db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Checkinout FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse()"));
}

// Takes refuseRecordsOf back.
inline bool acceptRecordsAgain(const app::DatabaseConnection& db) {
    return RunStatement(db, db.dialect() == app::SqlDialect::Sqlite
                                ? QStringLiteral("DROP TRIGGER refuse")
                                : QStringLiteral("DROP TRIGGER refuse ON Checkinout"));
}

} // namespace tavrel::test
