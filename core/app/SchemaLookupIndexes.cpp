// Indexes for the lookups the program makes on tables it shares with older databases: the
// holder of a card (every person saved or imported), the persons of a department and the
// pairings of a person. Without them each lookup reads the whole table, and an import of n
// persons reads n tables growing to n rows. Other programs reading the tables are not
// affected by an index.
#include "SchemaScripts.h"

namespace tavrel::app {

namespace {

const char* const kCardIndex = "CREATE INDEX IF NOT EXISTS Userinfo_Cardnum ON Userinfo (Cardnum)";
const char* const kDepartmentIndex =
    "CREATE INDEX IF NOT EXISTS Userinfo_Deptid ON Userinfo (Deptid)";
// Under the name of the unique index a new database gets with the table: where that one is
// there nothing more is made, and an old table that may hold a pairing twice still gets an
// index that does not refuse it.
const char* const kPairingIndex =
    "CREATE INDEX IF NOT EXISTS UserPower_Pairing ON UserPower (Userid, ClientNumber)";

// The personnel list is ordered by number by value (its length without leading zeros, then its
// digits, then the number as stored); without this index every listing of tens of thousands of
// persons sorts them all.
UpgradeStep PersonNumberOrderStep(SqlDialect dialect) {
    if (dialect == SqlDialect::PostgreSql)
        return IndexStep(
            QStringLiteral("Userinfo number order"),
            {QStringLiteral("CREATE INDEX IF NOT EXISTS Userinfo_NumberOrder ON "
                            "Userinfo ((LENGTH(LTRIM(Userid, '0'))), "
                            "(LTRIM(Userid, '0')) COLLATE \"C\", Userid COLLATE \"C\")")});
    return IndexStep(QStringLiteral("Userinfo number order"),
                     {QStringLiteral("CREATE INDEX IF NOT EXISTS Userinfo_NumberOrder ON Userinfo "
                                     "(LENGTH(LTRIM(Userid, '0')), LTRIM(Userid, '0'), Userid)")});
}

} // namespace

QStringList UserinfoIndexes() {
    return {QString::fromLatin1(kCardIndex), QString::fromLatin1(kDepartmentIndex)};
}

QList<UpgradeStep> LookupIndexSteps(SqlDialect dialect) {
    if (dialect == SqlDialect::Odbc)
        return {};
    return {IndexStep(QStringLiteral("Userinfo.Cardnum"), {QString::fromLatin1(kCardIndex)}),
            IndexStep(QStringLiteral("Userinfo.Deptid"), {QString::fromLatin1(kDepartmentIndex)}),
            IndexStep(QStringLiteral("UserPower (Userid, ClientNumber)"),
                      {QString::fromLatin1(kPairingIndex)}),
            PersonNumberOrderStep(dialect)};
}

} // namespace tavrel::app
