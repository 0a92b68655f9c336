// The personnel grid's model over a real database on SQLite and on PostgreSQL: what it lists
// for a query, in the order of each column both ways, rows past the first page read as they
// are asked for, and the searches of the search bar and the department tree.
#include "PersonWorld.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonSearch.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace tavrel;
using ui::PersonGridModel;

namespace {

constexpr int kListWaitMs = 30000;

struct Stored {
    const char* userid;
    const char* name; // nullptr: no name stored
    const char* cardnum;
    int groupid;
    QStringList terminals;
    const char* birthday; // "": none
};

// Names differ in case and script, so that ordering by characters and by a locale part ways;
// cards carry leading zeros and numbers differ in length, so that text and value part ways.
const Stored kPersons[] = {
    {"7", "ann", "", 3, {"1", "10"}, "1990-05-01"},
    {"12", "Zed", "100", 1, {"2"}, ""},
    {"30", "Ann", "99", 2, {}, "1985-01-01"},
    {"100", "Zed", "0007", 2, {"10"}, "1990-05-01"},
    {"9", nullptr, "5", 3, {"2", "3"}, "2000-12-31"},
    {"1001", "王", "", 1, {}, ""},
};

// Userid, Name, Cardnum, Sex, Brithday, Deptid, Groupid, and the terminal paired: values none,
// empty, with leading zeros, Chinese, equal, a day with and without a time of day.
const char* const kTricky[] = {
    "'7', 'Ann', '007', '男', '1990-05-01', 1, 2, '3'",
    "'007', 'Ann', '7', NULL, '1990-05-01 08:30:00', NULL, 0, '10'",
    "'0', NULL, NULL, '', NULL, 2, 2, NULL",
    "'00', '', '', '女', '2000-01-01', 1, -1, '2'",
    "'70', '王五', '0', '男', NULL, 3, 2, '3'",
    "'123456789012', '王', '00', '女', '1990-05-01', NULL, 1, NULL",
    "'69', 'ann', '123456789012345', 'x', '1989-12-31 23:59:59', 1, 2, '1'",
    "'٣', 'Ånn', '٣', '男', '1990-05-01', 2, 0, '2'",
};

bool StoreTrickyPersons(const app::DatabaseConnection& db) {
    for (const char* row : kTricky) {
        const QStringList values = QString::fromUtf8(row).split(QStringLiteral(", "));
        if (!test::Execute(db, QStringLiteral("INSERT INTO Userinfo (Userid, Name, Cardnum, Sex, "
                                              "Brithday, Deptid, Groupid, MgFlag, UserFlag) "
                                              "VALUES (%1, 0, 0)")
                                   .arg(values.mid(0, 7).join(QStringLiteral(", ")))))
            return false;
        if (values[7] != QLatin1String("NULL") &&
            !test::Execute(db, QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, "
                                              "PowerFlag) VALUES (%1, %2, 0)")
                                   .arg(values[0], values[7])))
            return false;
    }
    return true;
}

} // namespace

// The stored persons in a database of the row's dialect, with a model over it.
#define GRID_WORLD(world)                                                                          \
    QFETCH(app::SqlDialect, dialect);                                                              \
    TAVREL_REQUIRE_DIALECT(m_databases, dialect);                                                  \
    World world;                                                                                   \
    QVERIFY(makeWorld(dialect, world))

class TestPersonGridModel : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

    struct World {
        std::unique_ptr<app::DatabaseConnection> db;
        QString connectionString;
        int department = 0;
        int otherDepartment = 0;
        std::unique_ptr<PersonGridModel> model; // over the database
    };

    // A database of the dialect with the persons stored; the first three persons in one
    // department, the others in another.
    bool makeWorld(app::SqlDialect dialect, World& world) {
        QString error;
        world.connectionString = m_databases.emptyConnectionString(dialect, &error);
        auto opened = app::OpenDatabase(world.connectionString, m_databases.folder().path());
        if (!opened.ok())
            return false;
        world.db = std::move(opened.connection);
        if (!app::PrepareSchema(*world.db).complete() ||
            !test::RegisterTerminals(*world.db, {1, 2, 3, 10}))
            return false;
        const auto tree = personnel::LoadDepartmentTree(*world.db);
        if (!tree || !tree->defaultDepartment())
            return false;
        const int head = *tree->defaultDepartment();
        world.department = personnel::AddDepartment(*world.db, QStringLiteral("First"), head).id;
        world.otherDepartment =
            personnel::AddDepartment(*world.db, QStringLiteral("Other"), head).id;
        int stored = 0;
        for (const Stored& person : kPersons) {
            personnel::Person row = test::NewPerson(QString::fromLatin1(person.userid));
            row.name = QString::fromUtf8(person.name);
            row.cardnum = QString::fromLatin1(person.cardnum);
            row.groupid = person.groupid;
            row.birthday = QDate::fromString(QString::fromLatin1(person.birthday), Qt::ISODate);
            row.deptid = stored++ < 3 ? world.department : world.otherDepartment;
            if (!test::AddPerson(*world.db, row, person.terminals))
                return false;
        }
        world.model =
            std::make_unique<PersonGridModel>(m_databases.folder().path(), world.connectionString);
        return true;
    }

    static QStringList listed(PersonGridModel& model, const personnel::PersonQuery& query) {
        QSignalSpy spy(&model, &PersonGridModel::listed);
        model.list(query);
        if (!spy.wait(kListWaitMs) || !spy.front().front().toBool())
            return {QStringLiteral("<not listed>")};
        return model.userids();
    }

private slots:
    void sorted_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        const QList<std::tuple<const char*, int, bool, QStringList>> cases = {
            {"number by value",
             PersonGridModel::UseridColumn,
             false,
             {"7", "9", "12", "30", "100", "1001"}},
            {"number by value, down",
             PersonGridModel::UseridColumn,
             true,
             {"1001", "100", "30", "12", "9", "7"}},
            // No name first, then by character codes; equal names by number.
            {"name", PersonGridModel::NameColumn, false, {"9", "30", "12", "100", "7", "1001"}},
            {"name, down",
             PersonGridModel::NameColumn,
             true,
             {"1001", "7", "12", "100", "30", "9"}},
            // Cards by value: "0007" is seven; no card first.
            {"card", PersonGridModel::CardnumColumn, false, {"7", "1001", "9", "100", "30", "12"}},
            {"group", PersonGridModel::GroupidColumn, false, {"12", "1001", "30", "100", "7", "9"}},
            {"group, down",
             PersonGridModel::GroupidColumn,
             true,
             {"7", "9", "30", "100", "12", "1001"}},
            // No day first; the same day by number.
            {"birthday",
             PersonGridModel::BirthdayColumn,
             false,
             {"12", "1001", "30", "7", "100", "9"}},
            {"birthday, down",
             PersonGridModel::BirthdayColumn,
             true,
             {"9", "7", "100", "30", "12", "1001"}},
            {"terminals",
             PersonGridModel::TerminalsColumn,
             false,
             {"30", "1001", "7", "100", "12", "9"}},
        };
        for (const auto& [name, column, descending, expected] : cases)
            for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                QTest::addRow("%s, %s", name, qPrintable(test::DialectName(dialect)))
                    << dialect << column << descending << expected;
    }
    void sorted() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        GRID_WORLD(world);
        PersonGridModel& model = *world.model;
        model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(listed(model, {}), expected);
        QCOMPARE(model.rowCount(), int(expected.size()));
        // Sorting a listed grid lists it again in the new order.
        QSignalSpy relisted(&model, &PersonGridModel::listed);
        model.sort(column, descending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QVERIFY(model.listing());
        QVERIFY(relisted.wait(kListWaitMs));
        // Persons of equal values stay in number order both ways; the others turn round.
        QStringList reordered = model.userids();
        if (column == PersonGridModel::UseridColumn)
            QCOMPARE(reordered, QStringList(expected.rbegin(), expected.rend()));
        reordered.sort();
        QStringList all = expected;
        all.sort();
        QCOMPARE(reordered, all);
    }

    void searched_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<bool>("firstDepartment");
        QTest::addColumn<QStringList>("expected");
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QByteArray db = test::DialectName(dialect).toLatin1();
            QTest::addRow("name %s", db.constData()) << dialect << ""
                                                     << "Zed"
                                                     << "" << false << QStringList{"12", "100"};
            QTest::addRow("name as typed %s", db.constData()) << dialect << ""
                                                              << "zed"
                                                              << "" << false << QStringList{};
            QTest::addRow("number %s", db.constData()) << dialect << "100"
                                                       << ""
                                                       << "" << false << QStringList{"100"};
            QTest::addRow("terminal %s", db.constData())
                << dialect << ""
                << ""
                << "10" << false << QStringList{"7", "100"};
            QTest::addRow("department %s", db.constData())
                << dialect << ""
                << ""
                << "" << true << QStringList{"7", "12", "30"};
            QTest::addRow("department and terminal %s", db.constData())
                << dialect << ""
                << ""
                << "2" << true << QStringList{"12"};
        }
    }
    void searched() {
        QFETCH(QString, userid);
        QFETCH(QString, name);
        QFETCH(QString, terminal);
        QFETCH(bool, firstDepartment);
        QFETCH(QStringList, expected);
        GRID_WORLD(world);
        PersonGridModel& model = *world.model;
        personnel::PersonQuery query{userid, name, terminal, std::nullopt};
        if (firstDepartment)
            query.departments = QList<int>{world.department};
        QCOMPARE(listed(model, query), expected);
        // Each row shows its own person, read in full.
        for (int row = 0; row < int(expected.size()); ++row)
            QTRY_COMPARE_WITH_TIMEOUT(
                model.index(row, PersonGridModel::NameColumn).data().toString(),
                QString::fromUtf8(std::find_if(std::begin(kPersons), std::end(kPersons),
                                               [&](const Stored& person) {
                                                   return expected[row] ==
                                                          QLatin1String(person.userid);
                                               })
                                      ->name),
                kListWaitMs);
    }

    // Every person has a row at once; the rows past the first page are read when first asked
    // for and then show their own person, terminals too. Pages asked for in a rush (a grid
    // dragged from top to bottom) are all read once asked for again, though the older ones are
    // passed over at first.
    void rowsPastTheFirstPage_data() { TAVREL_BOTH_DIALECTS(); }
    void rowsPastTheFirstPage() {
        GRID_WORLD(world);
        constexpr int kPages = personnel::PersonReader::kReadsKept + 4;
        constexpr int kMore = PersonGridModel::kPageRows * (kPages - 1) + 7;
        QSqlDatabase sql = world.db->database();
        QVERIFY(sql.transaction());
        QSqlQuery person(sql);
        QSqlQuery pairing(sql);
        QVERIFY(person.prepare(QStringLiteral(
            "INSERT INTO Userinfo (Userid, Name, Cardnum, Groupid, MgFlag, UserFlag) "
            "VALUES (?, ?, ?, 1, 1, 0)")));
        QVERIFY(pairing.prepare(QStringLiteral(
            "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, '3', 0)")));
        for (int n = 0; n < kMore; ++n) {
            person.addBindValue(QString::number(5000 + n));
            person.addBindValue(QStringLiteral("Person %1").arg(5000 + n));
            person.addBindValue(QString::number(800000 + n));
            QVERIFY2(person.exec(), qPrintable(person.lastError().text()));
            if (n % 2 == 0)
                continue;
            pairing.addBindValue(QString::number(5000 + n));
            QVERIFY2(pairing.exec(), qPrintable(pairing.lastError().text()));
        }
        QVERIFY(sql.commit());
        PersonGridModel& model = *world.model;
        const QStringList all = listed(model, {});
        const int total = int(std::size(kPersons)) + kMore;
        QCOMPARE(all.size(), total);
        QCOMPARE(model.rowCount(), total);
        const int last = total - 1;
        const int n = last - int(std::size(kPersons));
        QCOMPARE(all[last], QString::number(5000 + n));
        // The number shows at once; the rest once its page is read.
        QCOMPARE(model.index(last, PersonGridModel::UseridColumn).data().toString(), all[last]);
        QTRY_COMPARE_WITH_TIMEOUT(
            model.index(last, PersonGridModel::CardnumColumn).data().toString(),
            QString::number(800000 + n), kListWaitMs);
        QCOMPARE(model.index(last, PersonGridModel::TerminalsColumn).data().toString(),
                 n % 2 ? QStringLiteral("3") : QString());
        QCOMPARE(model.index(last - 1, PersonGridModel::NameColumn).data().toString(),
                 QStringLiteral("Person %1").arg(5000 + n - 1));

        const auto card = [&](int page) {
            const int row = page * PersonGridModel::kPageRows;
            return model.index(row, PersonGridModel::CardnumColumn).data().toString() ==
                   QString::number(800000 + row - int(std::size(kPersons)));
        };
        QVERIFY(listed(model, {}).size() == total); // listed afresh: only the first page read
        for (int page = 1; page < kPages; ++page)
            QVERIFY(!card(page));
        for (int page = 1; page < kPages; ++page)
            QTRY_VERIFY_WITH_TIMEOUT(card(page), kListWaitMs);
    }

    // The index the default order reads along is there after every start, on a database
    // upgraded before it existed too.
    void numberOrderIndex_data() { TAVREL_BOTH_DIALECTS(); }
    void numberOrderIndex() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        const QString indexes =
            dialect == app::SqlDialect::Sqlite
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                 "lower(name) = 'userinfo_numberorder'")
                : QStringLiteral("SELECT indexname FROM pg_indexes WHERE "
                                 "lower(indexname) = 'userinfo_numberorder'");
        QVERIFY(app::PrepareSchema(*db).complete());
        QCOMPARE(test::Rows(*db, indexes).size(), 1);
        QVERIFY(test::Execute(*db, QStringLiteral("DROP INDEX Userinfo_NumberOrder")));
        QCOMPARE(test::Rows(*db, indexes).size(), 0);
        QVERIFY(app::PrepareSchema(*db).complete());
        QCOMPARE(test::Rows(*db, indexes).size(), 1);
    }

    // The number, card and name orders have an index the listing reads along, after every
    // start and on a database upgraded before it existed too; either way round the index gives
    // the whole order and nothing is sorted.
    void orderIndexes_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("index");
        const QList<std::pair<int, const char*>> indexes = {
            {PersonGridModel::UseridColumn, "Userinfo_NumberOrder"},
            {PersonGridModel::CardnumColumn, "Userinfo_CardnumOrder"},
            {PersonGridModel::NameColumn, "Userinfo_NameOrder"},
        };
        for (const auto& [column, index] : indexes)
            for (const bool descending : {false, true})
                for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                    QTest::addRow("%s%s, %s", index, descending ? ", down" : "",
                                  qPrintable(test::DialectName(dialect)))
                        << dialect << column << descending << QString::fromLatin1(index);
    }
    void orderIndexes() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QString, index);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        QVERIFY(app::PrepareSchema(*db).complete());
        QVERIFY(test::Execute(*db, QStringLiteral("DROP INDEX ") + index));
        QVERIFY(app::PrepareSchema(*db).complete());
        const bool sqlite = dialect == app::SqlDialect::Sqlite;
        // PostgreSQL would rather sort the few rows of an empty table than read an index.
        if (!sqlite)
            QVERIFY(test::Execute(*db, QStringLiteral("SET enable_sort = off")));
        QVariantMap values;
        const QString listing = personnel::ListingStatement(
            dialect, {}, {PersonGridModel::FieldOf(column), descending}, values);
        const QString plan = test::Rows(*db, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                     : QStringLiteral("EXPLAIN ")) +
                                                 listing)
                                 .join(u'\n');
        QVERIFY2(plan.contains(index, Qt::CaseInsensitive), qPrintable(plan));
        QVERIFY2(!plan.contains(sqlite ? QStringLiteral("B-TREE") : QStringLiteral("Sort")),
                 qPrintable(plan));
    }

    // A listing, read straight through the SQLite library there and read upwards and turned
    // round for downwards, gives the numbers the driver gives for the plain ORDER BY of the
    // order, in the same order, whatever the values: none, empty, leading zeros, Chinese,
    // equal, a day with and without a time of day.
    void listedAsTheOrderSays_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (int column = 0; column < PersonGridModel::ColumnCount; ++column)
            for (const bool descending : {false, true})
                for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                    QTest::addRow("%s%s, %s", qPrintable(PersonGridModel::ColumnName(column)),
                                  descending ? ", down" : "",
                                  qPrintable(test::DialectName(dialect)))
                        << dialect << column << descending;
    }
    void listedAsTheOrderSays() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(int, column);
        QFETCH(bool, descending);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        QVERIFY(app::PrepareSchema(*db).complete());
        QVERIFY(StoreTrickyPersons(*db));
        const personnel::PersonOrder order{PersonGridModel::FieldOf(column), descending};
        QString error;
        const auto direct = personnel::ListUserids(*db, {}, order, error);
        QVERIFY2(direct, qPrintable(error));
        const QStringList driver = test::Rows(*db, QStringLiteral("SELECT Userid FROM Userinfo") +
                                                       personnel::OrderClause(dialect, order));
        QCOMPARE(driver.size(), qsizetype(std::size(kTricky)));
        QCOMPARE(*direct, driver);
    }

    // A page of persons read in full (straight through the SQLite library there) holds, field
    // for field, the persons a search reads through the driver, in the order asked for, and
    // each one's terminals.
    void pageReadAsASearchReadsIt_data() { TAVREL_BOTH_DIALECTS(); }
    void pageReadAsASearchReadsIt() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_OPEN_EMPTY(m_databases, dialect, db);
        QVERIFY(app::PrepareSchema(*db).complete());
        QVERIFY(StoreTrickyPersons(*db));
        personnel::PersonQuery everybody;
        everybody.picture = false;
        const auto searched = personnel::SearchPersons(*db, everybody);
        QVERIFY(searched);
        QCOMPARE(searched->size(), std::size(kTricky));
        const std::vector<personnel::Person> expected(searched->rbegin(), searched->rend());
        QStringList numbers;
        for (const personnel::Person& person : expected)
            numbers << person.userid;
        const auto page = personnel::ReadPersons(*db, numbers);
        QVERIFY(page);
        QCOMPARE(page->size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n)
            QVERIFY2((*page)[n] == expected[n], qPrintable(expected[n].userid));

        const auto terminals = personnel::PairedTerminals(*db, numbers);
        QVERIFY(terminals);
        QStringList pairs;
        for (const auto& [userid, paired] : *terminals)
            pairs << userid + u':' + paired.join(u',');
        QStringList stored;
        for (const char* row : kTricky) {
            const QStringList values = QString::fromUtf8(row).remove(u'\'').split(u',');
            if (values[7].trimmed() != QLatin1String("NULL"))
                stored << values[0] + u':' + values[7].trimmed();
        }
        pairs.sort();
        stored.sort();
        QCOMPARE(pairs, stored);
    }
};

QTEST_MAIN(TestPersonGridModel)
#include "test_person_grid_model.moc"
