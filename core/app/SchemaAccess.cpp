// The upgrade of an Access database reached over ODBC, in Jet SQL. Jet wants nested
// parentheses around chained joins and knows IDENTITY, bit and Image.
#include "SchemaScripts.h"

namespace tavrel::app {

QList<UpgradeStep> AccessUpgradeSteps() {
    return {
        {QStringLiteral("create T_Checkinout"), {QStringLiteral(R"(Create TABLE T_Checkinout (
Logid Int IDENTITY (1, 1) not NULL PRIMARY KEY,
Userid varchar(20) not NULL,
CheckTime Datetime default now() ,
CheckType varchar(2) NULL,
Sensorid varchar(10) NULL,
Checked Bit default 0 not NULL,
WorkType Int default 0 not NULL,
AttFlag Int default 0 not NULL))")}},
        {QStringLiteral("create T_UpdateClient"), {QStringLiteral(R"(Create TABLE T_UpdateClient (
Clientid varchar(10) not NULL PRIMARY KEY))")}},
        {QStringLiteral("add BasePara.IsAutoDownRec"),
         {QStringLiteral("ALTER TABLE Basepara ADD IsAutoDownRec bit")}},
        {QStringLiteral("add BasePara.DownRecTime"),
         {QStringLiteral("ALTER TABLE Basepara ADD DownRecTime varchar(50)")}},
        {QStringLiteral("create Status"), {QStringLiteral(R"(Create TABLE Status (
Statusid Int not NULL PRIMARY KEY,
StatusChar varchar(2) not NULL,
StatusText varchar(50) not NULL))")}},
        {QStringLiteral("create UserPower"),
         {QStringLiteral(R"(Create TABLE UserPower (
Logid Int IDENTITY (1, 1) not NULL PRIMARY KEY,
Userid varchar(20) not NULL,
ClientNumber varchar(10) not NULL,
PowerFlag Int not NULL))"),
          QStringLiteral("CREATE UNIQUE INDEX UserPower_Pairing ON "
                         "UserPower (Userid, ClientNumber)")}},
        {QStringLiteral("add Userinfo.Picture"),
         {QStringLiteral("ALTER TABLE Userinfo ADD Picture Image")}},
        {QStringLiteral("add FingerClient.ClientNumber"),
         {QStringLiteral("ALTER TABLE FingerClient ADD ClientNumber varchar(10)")}},
        {QStringLiteral("add Checkinout.Logid"),
         {QStringLiteral("ALTER TABLE Checkinout ADD Logid Int IDENTITY (1, 1)")}},
        {QStringLiteral("add FingerClient.RecStatus"),
         {QStringLiteral("ALTER TABLE FingerClient ADD RecStatus Int default 0")}},
        {QStringLiteral("add FingerClient.MachineType"),
         {QStringLiteral("ALTER TABLE FingerClient ADD MachineType Int default 0")}},
        {QStringLiteral("create V_UserClient"), {QStringLiteral(R"(CREATE VIEW V_UserClient AS 
SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag, Userinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.Groupid, Userinfo.UserFlag, Userinfo.MgFlag
FROM UserPower INNER JOIN Userinfo ON UserPower.Userid = Userinfo.Userid)")}},
        {QStringLiteral("create V_Record"), {QStringLiteral(R"(CREATE VIEW V_Record AS 
SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid, Checkinout.WorkType, Checkinout.AttFlag, Userinfo.Name, 
Userinfo.Deptid, Userinfo.Duty, Dept.DeptName, FingerClient.Clientid,FingerClient.ClientName, Status.StatusText
FROM (((Checkinout INNER JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid) INNER JOIN Dept ON Userinfo.Deptid = Dept.Deptid) 
INNER JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber) INNER JOIN Status ON Checkinout.CheckType = Status.StatusChar)")}},
        // Record query and export select by time range; without it they read the whole table.
        {QStringLiteral("index Checkinout.CheckTime"),
         {QStringLiteral("CREATE INDEX Checkinout_CheckTime ON Checkinout (CheckTime)")}},
    };
}

} // namespace tavrel::app
