// Schema of the SQLite database. Times are stored as "yyyy-MM-dd HH:mm:ss" text: the unique
// index on (`Userid`, `CheckTime`) compares text, so any other spelling of the same moment
// would slip past it as a new record. The CHECK keeps every writer to that one spelling.
#include "SchemaScripts.h"
#include "SqliteCheckinoutRebuild.h"

namespace tavrel::app {

namespace {

// The macro is pasted between string literals, so its argument must itself be a literal. GLOB
// matches by shape: four digits, a hyphen, two digits, a hyphen, two digits, one space, then
// two-digit hours, minutes and seconds. A T in place of the space, a fraction of a second or a
// missing leading zero is refused. A NULL passes a CHECK, which is why Checkinout also declares
// CheckTime NOT NULL. SQLite's CURRENT_TIMESTAMP has this same shape, so T_Checkinout's default
// passes.
#define TAVREL_SQLITE_TIME_CHECK(column)                                                           \
    "CHECK (" column " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "                          \
    "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')"

// The raw string is split around the macro and joined back into one statement by the compiler.
// Because Logid is AUTOINCREMENT, numbers of removed rows are never handed out again.
const char* const kCheckinoutTable = R"(CREATE TABLE Checkinout (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
CheckTime datetime NOT NULL )" TAVREL_SQLITE_TIME_CHECK("CheckTime") R"(,
CheckType varchar(2),
Sensorid varchar(10),
WorkType integer NOT NULL DEFAULT 0,
AttFlag integer NOT NULL DEFAULT 0,
Checked boolean NOT NULL DEFAULT 0))";

// The duplicate test relies on this index. The same text serves the base table, the Logid rebuild
// and the IndexStep for databases made without it. IF NOT EXISTS makes a second run do nothing,
// while stored rows sharing a person and a time make it fail.
const char* const kCheckinoutUnique =
    "CREATE UNIQUE INDEX IF NOT EXISTS Checkinout_UseridCheckTime ON Checkinout (Userid, "
    "CheckTime)";
// Record query and export select by time range; without it they read the whole table.
const char* const kCheckinoutTimeIndex =
    "CREATE INDEX IF NOT EXISTS Checkinout_CheckTime ON Checkinout (CheckTime)";
// Where an older database holds one department name twice, the IndexStep fails, and the upgrade
// stops there at each start for as long as those rows stay.
const char* const kDeptUnique =
    "CREATE UNIQUE INDEX IF NOT EXISTS Dept_DeptName ON Dept (DeptName)";

} // namespace

// CreateMissingBaseTables makes each entry whose table it does not find, matching names without
// regard to case, and runs its statements (table, then indexes) in one transaction. A failing
// entry is logged and the next one is tried. A table made here already has every column the
// upgrade adds, Checkinout's Logid included, so those AddColumnSteps find their column and skip.
QList<BaseTableScript> SqliteBaseTables() {
    // Userinfo's entry appends the card and department indexes, so a new table gets them with it;
    // LookupIndexSteps makes the same indexes later for older tables.
    return {
        {QStringLiteral("Dept"),
         {QStringLiteral(R"(CREATE TABLE Dept (
Deptid INTEGER PRIMARY KEY AUTOINCREMENT,
DeptName varchar(50) NOT NULL,
SupDeptid integer NOT NULL DEFAULT 0))"),
          QString::fromLatin1(kDeptUnique)}},
        {QStringLiteral("Userinfo"), QStringList{QStringLiteral(R"(CREATE TABLE Userinfo (
Userid varchar(20) NOT NULL PRIMARY KEY,
Name varchar(50),
Sex varchar(10),
Pwd varchar(50),
Deptid integer,
Nation varchar(50),
Brithday datetime,
EmployDate datetime,
Telephone varchar(50),
Duty varchar(50),
NativePlace varchar(50),
IDCard varchar(50),
Address varchar(150),
Mobile varchar(50),
Educated varchar(50),
Polity varchar(50),
Specialty varchar(50),
Remark varchar(250),
MgFlag smallint NOT NULL DEFAULT 0,
Cardnum varchar(20),
Picture blob,
UserFlag integer NOT NULL DEFAULT 0,
Groupid integer NOT NULL DEFAULT 0))")} + UserinfoIndexes()},
        {QStringLiteral("FingerClient"), {QStringLiteral(R"(CREATE TABLE FingerClient (
Clientid varchar(20) NOT NULL,
ClientName varchar(50),
ClientNumber varchar(10),
Linkmode integer NOT NULL DEFAULT 0,
IPaddress varchar(50),
Baudrate varchar(10),
RecStatus integer DEFAULT 0,
FloorID integer NOT NULL DEFAULT 0,
MachineType integer DEFAULT 0))")}},
        {QStringLiteral("Checkinout"),
         {QString::fromLatin1(kCheckinoutTable), QString::fromLatin1(kCheckinoutUnique),
          QString::fromLatin1(kCheckinoutTimeIndex)}},
        {QStringLiteral("BasePara"), {QStringLiteral(R"(CREATE TABLE BasePara (
Company varchar(100),
IsAutoDownRec boolean,
DownRecTime varchar(50)))")}},
        {QStringLiteral("CheckLog"), {QStringLiteral(R"(CREATE TABLE CheckLog (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
CheckTime datetime))")}},
        {QStringLiteral("Usershift"), {QStringLiteral(R"(CREATE TABLE Usershift (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
Shiftid integer,
BeginDate datetime,
EndDate datetime))")}},
        {QStringLiteral("UserTempshift"), {QStringLiteral(R"(CREATE TABLE UserTempshift (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
Shiftid integer,
BeginDate datetime,
EndDate datetime))")}},
        {QStringLiteral("UserLeave"), {QStringLiteral(R"(CREATE TABLE UserLeave (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
BeginTime datetime,
EndTime datetime,
Reason varchar(250)))")}},
    };
}

// UpgradeDatabase runs these in order and stops at the first failure, leaving the rest for the
// next start. The T_UpdateClient marker, second in the list, runs only after all the others
// succeed. The views come after everything they join, and the three index steps carry no object,
// so they run whenever the upgrade does.
QList<UpgradeStep> SqliteUpgradeSteps() {
    return {
        CreateStep(QStringLiteral("T_Checkinout"), {QStringLiteral(R"(CREATE TABLE T_Checkinout (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
CheckTime datetime DEFAULT CURRENT_TIMESTAMP )" TAVREL_SQLITE_TIME_CHECK("CheckTime") R"(,
CheckType varchar(2) NULL,
Sensorid varchar(10) NULL,
Checked boolean NOT NULL DEFAULT 0,
WorkType integer NOT NULL DEFAULT 0,
AttFlag integer NOT NULL DEFAULT 0))")}),
        MarkerStep({QStringLiteral(R"(CREATE TABLE T_UpdateClient (
Clientid varchar(10) NOT NULL PRIMARY KEY))")}),
        AddColumnStep(QStringLiteral("BasePara"), QStringLiteral("IsAutoDownRec"),
                      {QStringLiteral("ALTER TABLE BasePara ADD COLUMN IsAutoDownRec boolean")}),
        AddColumnStep(QStringLiteral("BasePara"), QStringLiteral("DownRecTime"),
                      {QStringLiteral("ALTER TABLE BasePara ADD COLUMN DownRecTime varchar(50)")}),
        CreateStep(QStringLiteral("Status"), {QStringLiteral(R"(CREATE TABLE Status (
Statusid integer NOT NULL PRIMARY KEY,
StatusChar varchar(2) NOT NULL,
StatusText varchar(50) NOT NULL))")}),
        CreateStep(QStringLiteral("UserPower"),
                   {QStringLiteral(R"(CREATE TABLE UserPower (
Logid INTEGER PRIMARY KEY AUTOINCREMENT,
Userid varchar(20) NOT NULL,
ClientNumber varchar(10) NOT NULL,
PowerFlag integer NOT NULL))"),
                    QStringLiteral("CREATE UNIQUE INDEX UserPower_Pairing ON "
                                   "UserPower (Userid, ClientNumber)")}),
        AddColumnStep(QStringLiteral("Userinfo"), QStringLiteral("Picture"),
                      {QStringLiteral("ALTER TABLE Userinfo ADD COLUMN Picture blob")}),
        AddColumnStep(
            QStringLiteral("FingerClient"), QStringLiteral("ClientNumber"),
            {QStringLiteral("ALTER TABLE FingerClient ADD COLUMN ClientNumber varchar(10)")}),
        // SQLite cannot add an auto-numbered column, so the table is rebuilt with one from its
        // own definition. The old row order becomes the `Logid` order.
        [] {
            // The statements are empty. The step's object is the Logid column, so a Checkinout
            // made by SqliteBaseTables, which already has Logid, skips it.
            UpgradeStep step =
                AddColumnStep(QStringLiteral("Checkinout"), QStringLiteral("Logid"), {});
            // With run set, RunStep opens a transaction and calls this function instead of running
            // statements; when it returns an error, nothing is committed.
            step.run = [](const QSqlDatabase& db) {
                // The rebuild gets the same unique-index statement the base table uses. Any
                // duplicates it reports as dropped are summed by UpgradeDatabase and shown by
                // UpgradeReport.
                return RebuildCheckinoutWithLogid(db, QString::fromLatin1(kCheckinoutUnique));
            };
            // The lambda is called at once, so the list receives the finished step.
            return step;
        }(),
        AddColumnStep(
            QStringLiteral("FingerClient"), QStringLiteral("RecStatus"),
            {QStringLiteral("ALTER TABLE FingerClient ADD COLUMN RecStatus integer DEFAULT 0")}),
        AddColumnStep(
            QStringLiteral("FingerClient"), QStringLiteral("MachineType"),
            {QStringLiteral("ALTER TABLE FingerClient ADD COLUMN MachineType integer DEFAULT 0")}),
        CreateStep(QStringLiteral("V_UserClient"), {QStringLiteral(R"(CREATE VIEW V_UserClient AS
SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag, Userinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.Groupid, Userinfo.UserFlag, Userinfo.MgFlag
FROM UserPower INNER JOIN Userinfo ON UserPower.Userid = Userinfo.Userid)")}),
        CreateStep(QStringLiteral("V_Record"), {QStringLiteral(R"(CREATE VIEW V_Record AS
SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid, Checkinout.WorkType, Checkinout.AttFlag, Userinfo.Name,
Userinfo.Deptid, Userinfo.Duty, Dept.DeptName, FingerClient.Clientid, FingerClient.ClientName, Status.StatusText
FROM Checkinout INNER JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid INNER JOIN Dept ON Userinfo.Deptid = Dept.Deptid
INNER JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber INNER JOIN Status ON Checkinout.CheckType = Status.StatusChar)")}),
        // Databases made before the duplicate test relied on these indexes get them now;
        // where stored rows already break them the step fails and the rows stay untouched.
        IndexStep(QStringLiteral("Checkinout (Userid, CheckTime)"),
                  {QString::fromLatin1(kCheckinoutUnique)}),
        IndexStep(QStringLiteral("Dept.DeptName"), {QString::fromLatin1(kDeptUnique)}),
        IndexStep(QStringLiteral("Checkinout.CheckTime"),
                  {QString::fromLatin1(kCheckinoutTimeIndex)}),
    };
}

} // namespace tavrel::app

#undef TAVREL_SQLITE_TIME_CHECK
