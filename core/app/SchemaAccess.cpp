// The upgrade of an Access database reached over ODBC, in Jet SQL. Jet wants nested
// parentheses around chained joins and knows IDENTITY, bit and Image.
#include "SchemaScripts.h"

namespace tavrel::app {

// Under ODBC there is no catalogue to ask, so UpgradeDatabase runs every step here each time it
// upgrades, and a failing step is taken for one whose object is already there and is passed over
// without a report. The upgrade starts only when selecting from T_UpdateClient fails. That table's
// MarkerStep is held back and runs after all the other steps have been tried. Access comes with
// its base tables, so nothing here creates Checkinout, Userinfo or the other shared tables: these
// steps expect them.
QList<UpgradeStep> AccessUpgradeSteps() {
    // The list order is the running order. Status, UserPower and the new columns come before the
    // two views that join them, and V_Record reads Checkinout.Logid, which the IDENTITY step adds
    // with a plain ALTER where SQLite has to rebuild the table. The column statements use Jet's
    // ADD without COLUMN. The index step carries no object, so it runs at each upgrade; once the
    // index exists it fails and is passed over.
    return {
        CreateStep(QStringLiteral("T_Checkinout"), {QStringLiteral(R"(Create TABLE T_Checkinout (
Logid Int IDENTITY (1, 1) not NULL PRIMARY KEY,
Userid varchar(20) not NULL,
CheckTime Datetime default now() ,
CheckType varchar(2) NULL,
Sensorid varchar(10) NULL,
Checked Bit default 0 not NULL,
WorkType Int default 0 not NULL,
AttFlag Int default 0 not NULL))")}),
        MarkerStep({QStringLiteral(R"(Create TABLE T_UpdateClient (
Clientid varchar(10) not NULL PRIMARY KEY))")}),
        AddColumnStep(QStringLiteral("BasePara"), QStringLiteral("IsAutoDownRec"),
                      {QStringLiteral("ALTER TABLE Basepara ADD IsAutoDownRec bit")}),
        AddColumnStep(QStringLiteral("BasePara"), QStringLiteral("DownRecTime"),
                      {QStringLiteral("ALTER TABLE Basepara ADD DownRecTime varchar(50)")}),
        CreateStep(QStringLiteral("Status"), {QStringLiteral(R"(Create TABLE Status (
Statusid Int not NULL PRIMARY KEY,
StatusChar varchar(2) not NULL,
StatusText varchar(50) not NULL))")}),
        CreateStep(QStringLiteral("UserPower"),
                   {QStringLiteral(R"(Create TABLE UserPower (
Logid Int IDENTITY (1, 1) not NULL PRIMARY KEY,
Userid varchar(20) not NULL,
ClientNumber varchar(10) not NULL,
PowerFlag Int not NULL))"),
                    QStringLiteral("CREATE UNIQUE INDEX UserPower_Pairing ON "
                                   "UserPower (Userid, ClientNumber)")}),
        AddColumnStep(QStringLiteral("Userinfo"), QStringLiteral("Picture"),
                      {QStringLiteral("ALTER TABLE Userinfo ADD Picture Image")}),
        AddColumnStep(QStringLiteral("FingerClient"), QStringLiteral("ClientNumber"),
                      {QStringLiteral("ALTER TABLE FingerClient ADD ClientNumber varchar(10)")}),
        AddColumnStep(QStringLiteral("Checkinout"), QStringLiteral("Logid"),
                      {QStringLiteral("ALTER TABLE Checkinout ADD Logid Int IDENTITY (1, 1)")}),
        AddColumnStep(QStringLiteral("FingerClient"), QStringLiteral("RecStatus"),
                      {QStringLiteral("ALTER TABLE FingerClient ADD RecStatus Int default 0")}),
        AddColumnStep(QStringLiteral("FingerClient"), QStringLiteral("MachineType"),
                      {QStringLiteral("ALTER TABLE FingerClient ADD MachineType Int default 0")}),
        CreateStep(QStringLiteral("V_UserClient"), {QStringLiteral(R"(CREATE VIEW V_UserClient AS 
SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag, Userinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.Groupid, Userinfo.UserFlag, Userinfo.MgFlag
FROM UserPower INNER JOIN Userinfo ON UserPower.Userid = Userinfo.Userid)")}),
        CreateStep(QStringLiteral("V_Record"), {QStringLiteral(R"(CREATE VIEW V_Record AS 
SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid, Checkinout.WorkType, Checkinout.AttFlag, Userinfo.Name, 
Userinfo.Deptid, Userinfo.Duty, Dept.DeptName, FingerClient.Clientid,FingerClient.ClientName, Status.StatusText
FROM (((Checkinout INNER JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid) INNER JOIN Dept ON Userinfo.Deptid = Dept.Deptid) 
INNER JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber) INNER JOIN Status ON Checkinout.CheckType = Status.StatusChar)")}),
        // Record query and export select by time range; without it they read the whole table.
        IndexStep(QStringLiteral("Checkinout.CheckTime"),
                  {QStringLiteral("CREATE INDEX Checkinout_CheckTime ON Checkinout (CheckTime)")}),
    };
}

} // namespace tavrel::app
