#include "PersonOrder.h"

#include <QStringList>

namespace tavrel::personnel {
namespace {

enum class Kind { NumberText, Text, Number, Date };

struct FieldSql {
    Kind kind;
    const char* column; // or an expression over `Userinfo`
};

FieldSql SqlOf(PersonField field) {
    switch (field) {
    case PersonField::Userid:
        return {Kind::NumberText, "Userid"};
    case PersonField::Cardnum:
        return {Kind::NumberText, "Cardnum"};
    case PersonField::Name:
        return {Kind::Text, "Name"};
    case PersonField::Sex:
        return {Kind::Text, "Sex"};
    case PersonField::Pwd:
        return {Kind::Text, "Pwd"};
    case PersonField::MgFlag:
        return {Kind::Number, "MgFlag"};
    case PersonField::Duty:
        return {Kind::Text, "Duty"};
    case PersonField::Birthday:
        return {Kind::Date, "Brithday"};
    case PersonField::EmployDate:
        return {Kind::Date, "EmployDate"};
    case PersonField::Telephone:
        return {Kind::Text, "Telephone"};
    case PersonField::Address:
        return {Kind::Text, "Address"};
    case PersonField::Terminals:
        return {Kind::Text, nullptr};
    case PersonField::Deptid:
        return {Kind::Number, "Deptid"};
    case PersonField::Groupid:
        return {Kind::Number, "Groupid"};
    case PersonField::UserFlag:
        return {Kind::Number, "UserFlag"};
    }
    return {Kind::NumberText, "Userid"};
}

// PostgreSQL would compare by the database's locale; the grid compares characters by their
// codes, which SQLite does by default.
QString Collated(app::SqlDialect dialect, const QString& text) {
    return dialect == app::SqlDialect::PostgreSql ? text + QStringLiteral(" COLLATE \"C\"") : text;
}

QString TerminalsOf(app::SqlDialect dialect) {
    if (dialect == app::SqlDialect::PostgreSql)
        return QStringLiteral(
            "(SELECT string_agg(ClientNumber, ',' ORDER BY ClientNumber COLLATE \"C\") "
            "FROM UserPower WHERE UserPower.Userid = Userinfo.Userid)");
    return QStringLiteral("(SELECT group_concat(ClientNumber, ',') FROM (SELECT ClientNumber "
                          "FROM UserPower WHERE UserPower.Userid = Userinfo.Userid "
                          "ORDER BY ClientNumber))");
}

} // namespace

// Decimal texts without their leading zeros compare by length, then by digits: by value,
// however long.
QStringList OrderKeys(app::SqlDialect dialect, PersonField field) {
    const FieldSql sql = SqlOf(field);
    const QString column = sql.column ? QString::fromLatin1(sql.column) : TerminalsOf(dialect);
    const QString present = QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(column);
    switch (sql.kind) {
    case Kind::NumberText: {
        // The personnel number is never null, and spelled as the index on this order has it.
        const QString digits = field == PersonField::Userid
                                   ? QStringLiteral("LTRIM(Userid, '0')")
                                   : QStringLiteral("LTRIM(COALESCE(%1, ''), '0')").arg(column);
        return {QStringLiteral("LENGTH(%1)").arg(digits), Collated(dialect, digits)};
    }
    case Kind::Text:
        return {Collated(dialect, QStringLiteral("COALESCE(%1, '')").arg(column))};
    case Kind::Number:
        return {present, column};
    case Kind::Date:
        // The day only: a time of day some older rows carry is not shown, so it orders nothing.
        return {present, dialect == app::SqlDialect::PostgreSql
                             ? QStringLiteral("CAST(%1 AS date)").arg(column)
                             : QStringLiteral("SUBSTR(%1, 1, 10)").arg(column)};
    }
    return {};
}

QString OrderClause(app::SqlDialect dialect, const PersonOrder& order) {
    QStringList terms;
    for (const QString& key : OrderKeys(dialect, order.field))
        terms << (order.descending ? key + QStringLiteral(" DESC") : key);
    // The tie-breaker, always ascending; the number itself last, so no two rows tie.
    if (order.field != PersonField::Userid || order.descending)
        terms << OrderKeys(dialect, PersonField::Userid);
    terms << Collated(dialect, QStringLiteral("Userid"));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

} // namespace tavrel::personnel
