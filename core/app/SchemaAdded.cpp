// Tables this program added beside the ones it shares with older databases: the health of
// each terminal and the audit trail. They are made like the base tables, whenever missing, so
// an upgraded database gets them at its next start; the shared tables stay as they are.
#include "SchemaScripts.h"

namespace tavrel::app {

namespace {

// Times are local "yyyy-MM-dd HH:mm:ss" text in both dialects: they sort and compare as text.
const char* const kFleetHealth = R"(CREATE TABLE FleetHealth (
ClientNumber varchar(10) NOT NULL PRIMARY KEY,
LastContact varchar(19),
LastDownload varchar(19),
LastDownloadCount integer NOT NULL DEFAULT 0,
FailureStreak integer NOT NULL DEFAULT 0,
LastFailure varchar(250),
LastFailureTime varchar(19),
UserCount integer,
TemplateCount integer,
RecordCount integer,
NewRecordCount integer,
CountsTime varchar(19),
UserCapacity integer,
TemplateCapacity integer,
RecordCapacity integer,
RecordAlarm integer))";

// Who talks to which terminal now, where the database is an SQLite file that several program
// folders share (PostgreSQL keeps this in advisory locks instead): the holder, a token of its
// take and when the row runs out, in milliseconds since the epoch.
const char* const kTerminalLease = R"(CREATE TABLE TerminalLease (
Clientid varchar(20) NOT NULL PRIMARY KEY,
Host varchar(64) NOT NULL,
Pid integer NOT NULL,
Token varchar(32) NOT NULL,
Expires bigint NOT NULL))";

} // namespace

QList<BaseTableScript> AddedTables(SqlDialect dialect) {
    const QString fleet = QString::fromLatin1(kFleetHealth);
    switch (dialect) {
    case SqlDialect::Sqlite:
        return QList<BaseTableScript>{
                   {QStringLiteral("FleetHealth"), {fleet}},
                   AuditTrailScript(dialect),
                   {QStringLiteral("TerminalLease"), {QString::fromLatin1(kTerminalLease)}}} +
               TimecardTables(dialect);
    case SqlDialect::PostgreSql:
        return QList<BaseTableScript>{{QStringLiteral("FleetHealth"), {fleet}},
                                      AuditTrailScript(dialect)} +
               TimecardTables(dialect);
    case SqlDialect::Odbc:
        break;
    }
    return {};
}

} // namespace tavrel::app
