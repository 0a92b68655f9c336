#include "PersonSearch.h"

#include "PersonnelSql.h"
#include "app/AppLogging.h"
#include "app/QueryRows.h"
#include "app/TerminalRegistry.h"

#include <QStringList>
#include <QVariant>
#include <map>

namespace tavrel::personnel {
namespace {

constexpr char kColumns[] =
    "SELECT Userid, Cardnum, Pwd, Name, Sex, Deptid, Groupid, MgFlag, UserFlag, IDCard, Nation, "
    "Polity, Duty, Educated, Specialty, Telephone, Mobile, NativePlace, Address, Brithday, "
    "EmployDate, %1 FROM Userinfo";

// SQLite hands a date back as the text it was given, PostgreSQL as a date-time; older rows
// may carry a time of day.
QDate dateOf(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    return value.toDate();
}

Person personFrom(const QSqlQuery& query) {
    Person person;
    int column = 0;
    const auto next = [&] { return query.value(column++); };
    person.userid = next().toString();
    person.cardnum = next().toString();
    person.pwd = next().toString();
    person.name = next().toString();
    person.sex = next().toString();
    const QVariant deptid = next();
    if (!deptid.isNull())
        person.deptid = deptid.toInt();
    person.groupid = next().toInt();
    person.mgFlag = next().toInt();
    person.userFlag = next().toInt();
    for (QString* text : {&person.idCard, &person.nation, &person.polity, &person.duty,
                          &person.educated, &person.specialty, &person.telephone, &person.mobile,
                          &person.nativePlace, &person.address})
        *text = next().toString();
    person.birthday = dateOf(next());
    person.employDate = dateOf(next());
    person.picture = next().toByteArray();
    return person;
}

} // namespace

static std::optional<std::vector<Person>> searchPersonsIn(const PersonnelStatements& db,
                                                          const PersonQuery& search) {
    QStringList conditions;
    QVariantMap values;
    if (!search.userid.isEmpty()) {
        conditions << QStringLiteral("Userid = :userid");
        values[QStringLiteral(":userid")] = search.userid;
    }
    if (!search.name.isEmpty()) {
        conditions << QStringLiteral("Name = :name");
        values[QStringLiteral(":name")] = search.name;
    }
    if (!search.terminal.isEmpty()) {
        conditions << QStringLiteral(
            "Userid IN (SELECT Userid FROM UserPower WHERE ClientNumber = :terminal)");
        values[QStringLiteral(":terminal")] = app::CanonicalTerminalNumber(search.terminal);
    }
    if (search.departments) {
        QStringList placeholders;
        for (const int id : *search.departments) {
            placeholders << QStringLiteral(":dept%1").arg(placeholders.size());
            values[placeholders.back()] = id;
        }
        // An empty list matches nobody, as no department is in it.
        conditions << (placeholders.isEmpty()
                           ? QStringLiteral("1 = 0")
                           : QStringLiteral("Deptid IN (%1)").arg(placeholders.join(u',')));
    }
    QString sql = QString::fromLatin1(kColumns).arg(
        search.picture ? QStringLiteral("Picture") : QStringLiteral("NULL AS Picture"));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Userid");

    QSqlQuery* query = nullptr;
    if (!db.run(sql, values, &query)) {
        qCWarning(app::lcApp) << "person search failed:" << query->lastError().text();
        return std::nullopt;
    }
    std::vector<Person> persons;
    while (query->next())
        persons.push_back(personFrom(*query));
    if (!app::AllRowsRead(*query)) {
        qCWarning(app::lcApp) << "person search failed:" << query->lastError().text();
        return std::nullopt;
    }
    return persons;
}

std::optional<std::vector<Person>> SearchPersons(const app::DatabaseConnection& db,
                                                 const PersonQuery& search) {
    return searchPersonsIn(db.database(), search);
}

PersonRead ReadPerson(const app::DatabaseConnection& db, const QString& userid) {
    return ReadPersonIn(db.database(), userid);
}

PersonRead ReadPersonIn(const PersonnelStatements& db, const QString& userid, bool picture) {
    if (userid.isEmpty())
        return {true, std::nullopt};
    const auto found = searchPersonsIn(db, {userid, {}, {}, {}, picture});
    if (!found)
        return {};
    if (found->empty())
        return {true, std::nullopt};
    return {true, found->front()};
}

std::optional<std::vector<Person>> ReadPersons(const app::DatabaseConnection& db,
                                               const QStringList& userids) {
    PersonQuery everybody;
    everybody.picture = false;
    auto stored = SearchPersons(db, everybody);
    if (!stored)
        return std::nullopt;
    std::map<QString, Person> byNumber;
    for (Person& person : *stored)
        byNumber.emplace(person.userid, std::move(person));
    std::vector<Person> persons;
    persons.reserve(std::size_t(userids.size()));
    for (const QString& userid : userids) {
        const auto found = byNumber.find(userid);
        if (found != byNumber.end())
            persons.push_back(found->second);
    }
    return persons;
}

} // namespace tavrel::personnel
