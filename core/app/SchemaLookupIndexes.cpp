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
// digits, then the number as stored), and by any other column with the persons of one value in
// that order. Without an index that has the same terms every listing of tens of thousands of
// persons sorts them all; the terms are spelled as the listing spells them, or the database
// does not see that the index serves it.
QString NumberOrderTerms(SqlDialect dialect) {
    if (dialect == SqlDialect::PostgreSql)
        return QStringLiteral("(LENGTH(LTRIM(Userid, '0'))), (LTRIM(Userid, '0')) COLLATE \"C\", "
                              "Userid COLLATE \"C\"");
    return QStringLiteral("LENGTH(LTRIM(Userid, '0')), LTRIM(Userid, '0'), Userid");
}

enum class OrderKind { NumberText, Text };

// The columns the grid is ordered by most, a person being looked for by name or card; the
// pairings' column is worked out per person and no index can hold it. Every index is written
// with each person saved or imported: the other columns are sorted when ordered by, rather
// than slowing every import of a large site.
struct ColumnOrder {
    const char* column;
    OrderKind kind;
};
const ColumnOrder kColumnOrders[] = {
    {"Cardnum", OrderKind::NumberText},
    {"Name", OrderKind::Text},
};

QString ColumnOrderTerms(SqlDialect dialect, const ColumnOrder& order) {
    const bool postgres = dialect == SqlDialect::PostgreSql;
    const QString column = QString::fromLatin1(order.column);
    // An expression is put in parentheses where PostgreSQL wants them, and compared by the
    // codes of its characters there as SQLite does anyway.
    const auto term = [postgres](const QString& expression, bool collated) {
        if (!postgres)
            return expression;
        return QStringLiteral("(%1)").arg(expression) +
               (collated ? QStringLiteral(" COLLATE \"C\"") : QString());
    };
    switch (order.kind) {
    case OrderKind::NumberText: {
        const QString digits = QStringLiteral("LTRIM(COALESCE(%1, ''), '0')").arg(column);
        return term(QStringLiteral("LENGTH(%1)").arg(digits), false) + QStringLiteral(", ") +
               term(digits, true);
    }
    case OrderKind::Text:
        return term(QStringLiteral("COALESCE(%1, '')").arg(column), true);
    }
    return {};
}

QList<UpgradeStep> PersonOrderSteps(SqlDialect dialect) {
    const QString numberTerms = NumberOrderTerms(dialect);
    QList<UpgradeStep> steps{IndexStep(
        QStringLiteral("Userinfo number order"),
        {QStringLiteral("CREATE INDEX IF NOT EXISTS Userinfo_NumberOrder ON Userinfo (%1)")
             .arg(numberTerms)})};
    for (const ColumnOrder& order : kColumnOrders) {
        const QString column = QString::fromLatin1(order.column);
        steps << IndexStep(
            QStringLiteral("Userinfo %1 order").arg(column),
            {QStringLiteral("CREATE INDEX IF NOT EXISTS Userinfo_%1Order ON Userinfo (%2, %3)")
                 .arg(column, ColumnOrderTerms(dialect, order), numberTerms)});
    }
    return steps;
}

} // namespace

QStringList UserinfoIndexes() {
    return {QString::fromLatin1(kCardIndex), QString::fromLatin1(kDepartmentIndex)};
}

QList<UpgradeStep> LookupIndexSteps(SqlDialect dialect) {
    if (dialect == SqlDialect::Odbc)
        return {};
    return QList<UpgradeStep>{
               IndexStep(QStringLiteral("Userinfo.Cardnum"), {QString::fromLatin1(kCardIndex)}),
               IndexStep(QStringLiteral("Userinfo.Deptid"),
                         {QString::fromLatin1(kDepartmentIndex)}),
               IndexStep(QStringLiteral("UserPower (Userid, ClientNumber)"),
                         {QString::fromLatin1(kPairingIndex)})} +
           PersonOrderSteps(dialect);
}

} // namespace tavrel::app
