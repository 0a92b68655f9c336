#include "PersonSearch.h"

#include "PersonnelSql.h"
#include "SqliteListing.h"
#include "app/AppLogging.h"
#include "app/QueryRows.h"
#include "app/SqliteRowInsert.h"
#include "app/TerminalRegistry.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <map>

namespace tavrel::personnel {
namespace {

// Numbers bound to one statement at most; well below what either database takes.
constexpr qsizetype kNumbersPerRead = 500;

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

// A column of a row read, whichever way it was read.
using ColumnOf = std::function<QVariant(int)>;

Person personFrom(const ColumnOf& value) {
    Person person;
    int column = 0;
    const auto next = [&] { return value(column++); };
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

// " WHERE ..." for the query's conditions, with their values; empty when it asks for nothing.
QString ConditionsOf(const PersonQuery& search, QVariantMap& values) {
    QStringList conditions;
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
    if (conditions.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

static std::optional<std::vector<Person>> searchPersonsIn(const PersonnelStatements& db,
                                                          const PersonQuery& search) {
    QVariantMap values;
    const QString conditions = ConditionsOf(search, values);
    QString sql = QString::fromLatin1(kColumns).arg(
        search.picture ? QStringLiteral("Picture") : QStringLiteral("NULL AS Picture"));
    sql += conditions + QStringLiteral(" ORDER BY Userid");

    QSqlQuery* query = nullptr;
    if (!db.run(sql, values, &query)) {
        qCWarning(app::lcApp) << "person search failed:" << query->lastError().text();
        return std::nullopt;
    }
    std::vector<Person> persons;
    while (query->next())
        persons.push_back(personFrom([query](int column) { return query->value(column); }));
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

// Runs `select` + " WHERE Userid IN (...)" for these numbers, a statement per batch (the
// databases bound the number of values one takes), handing each row to `row`. On SQLite
// straight through its library: the driver's conversions of every value of every row would
// cost several times what SQLite does for them.
static bool ReadByNumbers(const app::DatabaseConnection& db, const QString& select,
                          const QStringList& userids,
                          const std::function<void(const ColumnOf&)>& row) {
    sqlite3* handle = app::SqliteHandle(db.database());
    for (qsizetype first = 0; first < userids.size(); first += kNumbersPerRead) {
        QVariantMap values;
        QStringList placeholders;
        for (qsizetype n = first; n < std::min(userids.size(), first + kNumbersPerRead); ++n) {
            placeholders << QStringLiteral(":u%1").arg(n - first);
            values[placeholders.back()] = userids[n];
        }
        const QString sql =
            select + QStringLiteral(" WHERE Userid IN (%1)").arg(placeholders.join(u','));
        QString error;
        bool read = false;
        if (handle) {
            read = SqliteEachRow(handle, sql, values, error, [&](sqlite3_stmt* stored) {
                row([stored](int column) { return SqliteValue(stored, column); });
            });
        } else {
            QSqlQuery query(db.database());
            query.setForwardOnly(true);
            read = RunBound(query, sql, values);
            while (read && query.next())
                row([&query](int column) { return query.value(column); });
            read = read && app::AllRowsRead(query);
            error = query.lastError().text();
        }
        if (!read) {
            qCWarning(app::lcApp) << "persons not read:" << error;
            return false;
        }
    }
    return true;
}

std::optional<std::vector<Person>> ReadPersons(const app::DatabaseConnection& db,
                                               const QStringList& userids) {
    std::map<QString, Person> byNumber;
    const bool read =
        ReadByNumbers(db, QString::fromLatin1(kColumns).arg(QStringLiteral("NULL AS Picture")),
                      userids, [&](const ColumnOf& value) {
                          Person person = personFrom(value);
                          byNumber.emplace(person.userid, std::move(person));
                      });
    if (!read)
        return std::nullopt;
    std::vector<Person> persons;
    persons.reserve(std::size_t(userids.size()));
    for (const QString& userid : userids) {
        const auto found = byNumber.find(userid);
        if (found != byNumber.end())
            persons.push_back(found->second);
    }
    return persons;
}

std::optional<std::map<QString, QStringList>> PairedTerminals(const app::DatabaseConnection& db,
                                                              const QStringList& userids) {
    // Ordered as the whole table's pairings are read, so a person's terminals read alike.
    std::map<QString, std::map<QString, int>> byPerson;
    const bool read = ReadByNumbers(
        db, QStringLiteral("SELECT Userid, ClientNumber FROM UserPower"), userids,
        [&](const ColumnOf& value) { byPerson[value(0).toString()][value(1).toString()] = 0; });
    if (!read)
        return std::nullopt;
    std::map<QString, QStringList> terminals;
    for (const auto& [userid, numbers] : byPerson)
        for (const auto& number : numbers)
            terminals[userid] << number.first;
    return terminals;
}

// The persons of each run of equal values by number as they were, the runs the other way round:
// what an order read upwards gives downwards.
static QStringList RunsTurnedRound(ListedTexts listed) {
    QStringList turned;
    turned.reserve(listed.texts.size());
    qsizetype end = listed.texts.size();
    for (auto start = listed.runStarts.crbegin(); start != listed.runStarts.crend(); ++start) {
        for (qsizetype row = *start; row < end; ++row)
            turned << std::move(listed.texts[row]);
        end = *start;
    }
    return turned;
}

// The statement through the driver, the runs of rows alike in every column after the first
// found as SQLite's are.
static std::optional<ListedTexts> DriverListing(const app::DatabaseConnection& db,
                                                const QString& sql, const QVariantMap& values,
                                                QString& error) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    bool read = RunBound(query, sql, values);
    ListedTexts listed;
    QVariantList previous;
    const int columns = read ? query.record().count() : 0;
    while (read && query.next()) {
        QVariantList key;
        for (int column = 1; column < columns; ++column)
            key << query.value(column);
        if (!key.isEmpty() && (listed.texts.isEmpty() || key != previous))
            listed.runStarts.push_back(listed.texts.size());
        previous = std::move(key);
        listed.texts << query.value(0).toString();
    }
    if (!read || !app::AllRowsRead(query)) {
        error = query.lastError().text();
        return std::nullopt;
    }
    return listed;
}

QString ListingStatement(app::SqlDialect dialect, const PersonQuery& search,
                         const PersonOrder& order, QVariantMap& values) {
    // Read upwards, where an index gives the whole order, and turned round when asked for
    // downwards: downwards the persons of one value are still listed by number, which no index
    // read either way gives, and the database would sort each value's persons.
    QString columns = QStringLiteral("Userid");
    if (order.descending)
        columns += QStringLiteral(", ") + OrderKeys(dialect, order.field).join(u',');
    return QStringLiteral("SELECT %1 FROM Userinfo").arg(columns) + ConditionsOf(search, values) +
           OrderClause(dialect, {order.field, false});
}

std::optional<QStringList> ListUserids(const app::DatabaseConnection& db, const PersonQuery& search,
                                       const PersonOrder& order, QString& error) {
    QVariantMap values;
    const QString sql = ListingStatement(db.dialect(), search, order, values);
    // Most of a listing's time would go into the driver's conversions of every number.
    sqlite3* handle = app::SqliteHandle(db.database());
    auto listed =
        handle ? SqliteListing(handle, sql, values, error) : DriverListing(db, sql, values, error);
    if (!listed) {
        qCWarning(app::lcApp) << "person list failed:" << error;
        return std::nullopt;
    }
    if (order.descending)
        return RunsTurnedRound(std::move(*listed));
    return std::move(listed->texts);
}

} // namespace tavrel::personnel
