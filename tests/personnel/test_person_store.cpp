// Persons in the database on SQLite and on a real PostgreSQL server: saving with the checks
// that need the stored rows, the search, and the deletion of a person with all that is theirs.
#include "PersonWorld.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonTemplates.h"
#include "personnel/UserRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::personnel;
using test::NewPerson;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data rows below.
Q_DECLARE_METATYPE(tavrel::personnel::Person)
Q_DECLARE_METATYPE(tavrel::personnel::PersonQuery)
Q_DECLARE_METATYPE(tavrel::personnel::PersonProblem)
Q_DECLARE_METATYPE(tavrel::personnel::SaveMode)

namespace {

// Gives the single value of COUNT(*), or -1 when the query does not return exactly one row, so a
// broken count never compares equal to a real one.
int count(const app::DatabaseConnection& db, const QString& table) {
    const QStringList rows = test::Rows(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rows.size() == 1 ? rows.front().toInt() : -1;
}

// Turns a search result into its userids in result order. A failed search becomes the one entry
// "<failed>", so it can never match an expected empty list such as the "no department" row.
QStringList numbers(const std::optional<std::vector<Person>>& persons) {
    if (!persons)
        return {QStringLiteral("<failed>")};
    QStringList list;
    for (const Person& person : *persons)
        list << person.userid;
    return list;
}

// Creates the parent directories, then writes a single byte. It returns true only when the file
// opened and that byte was written, so the template file then exists for the checks that follow.
bool touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("t") == 1;
}

} // namespace

class TestPersonStore : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void savedPersonReadsBackWhole_data() { TAVREL_BOTH_DIALECTS(); }
    void savedPersonReadsBackWhole() {
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto dept = AddDepartmentRow(*db);
        QVERIFY(dept);
        Person person = test::FullPerson();
        person.deptid = *dept;
        // Person is paired with terminals "3" and "010". The pairings read back sorted as text:
        // "010" comes back as "10", and "10:0" sorts before "3:0".
        QVERIFY(test::AddPerson(*db, person, {QStringLiteral("3"), QStringLiteral("010")}));
        // read.ok says the read worked, and read.person says whether the person is stored. Both
        // are checked because a missing person still reads ok, as shown for 1025 below.
        PersonRead read = ReadPerson(*db, person.userid);
        QVERIFY(read.ok && read.person);
        QCOMPARE(*read.person, person);
        // A list that shows no photo reads the rest alone.
        PersonQuery withoutPicture{person.userid, {}, {}, {}};
        withoutPicture.picture = false;
        const auto listed = SearchPersons(*db, withoutPicture);
        QVERIFY(listed && listed->size() == 1);
        // The expected value is a copy with the picture cleared, because a listing without the
        // picture returns every other column but not that one.
        Person unpictured = person;
        unpictured.picture.clear();
        QCOMPARE(listed->front(), unpictured);
        // The new person is paired with the given terminals as the registry numbers them.
        QCOMPARE(test::PairingsOf(*db, person.userid), (QStringList{"10:0", "3:0"}));

        // Changing writes every column; blanks become empty and dates can be taken away.
        person.name = QStringLiteral("O'Brien");
        person.cardnum.clear();
        person.pwd.clear();
        person.birthday = QDate();
        person.picture.clear();
        person.deptid.reset();
        person.mgFlag = kNormalUserFlag;
        // PersonSaveMessage turns a failed result into readable text for the failure message.
        const auto changed = SavePerson(*db, person, SaveMode::Change);
        QVERIFY2(changed.ok(), qPrintable(PersonSaveMessage(changed)));
        read = ReadPerson(*db, person.userid);
        QVERIFY(read.ok && read.person);
        QCOMPARE(*read.person, person);
        // A change without terminals leaves the pairings; with them, replaces them.
        QCOMPARE(test::PairingsOf(*db, person.userid), (QStringList{"10:0", "3:0"}));
        // Passing {"1"} drops both earlier pairings and leaves only "1:0".
        QVERIFY(SavePerson(*db, person, SaveMode::Change, QStringList{"1"}).ok());
        QCOMPARE(test::PairingsOf(*db, person.userid), (QStringList{"1:0"}));

        // 1025 was never stored: the read succeeds but holds no person, so a missing person is not
        // treated as a read failure.
        QVERIFY(ReadPerson(*db, QStringLiteral("1025")).ok);
        QVERIFY(!ReadPerson(*db, QStringLiteral("1025")).person);
    }

    void refusedWithWhatIsStored_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<Person>("person");
        QTest::addColumn<SaveMode>("mode");
        QTest::addColumn<QStringList>("terminals");
        QTest::addColumn<PersonProblem>("problem");
        // Adds each case once per dialect, named "case dialect", so every refusal is checked on
        // both SQLite and PostgreSQL.
        const auto rows = [](const char* name, const Person& person, SaveMode mode,
                             const QStringList& terminals, PersonProblem problem) {
            for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                QTest::addRow("%s %s", name, qPrintable(test::DialectName(dialect)))
                    << dialect << person << mode << terminals << problem;
        };
        // Stored before each row: 7 with card 555, 8 without a card.
        rows("number taken", NewPerson("7"), SaveMode::Add, {}, PersonProblem::NumberExists);
        // Card 555 belongs to person 7, so adding person 9 with it is refused.
        Person card = NewPerson("9");
        card.cardnum = QStringLiteral("555");
        rows("card of another person", card, SaveMode::Add, {}, PersonProblem::CardExists);
        // Person 8 is stored without a card. Changing 8 so it takes 555 is refused, just as adding
        // would be.
        Person cardTo8 = NewPerson("8");
        cardTo8.cardnum = QStringLiteral("555");
        rows("card of another person on change", cardTo8, SaveMode::Change, {},
             PersonProblem::CardExists);
        // Person 7 keeps its own card 555 on change. The card check must skip the person's own
        // row, so there is no problem.
        Person ownCard = NewPerson("7");
        ownCard.cardnum = QStringLiteral("555");
        rows("own card on change", ownCard, SaveMode::Change, {}, PersonProblem::None);
        // Person 9 is not stored, so a change has nothing to update.
        rows("changing nobody", NewPerson("9"), SaveMode::Change, {}, PersonProblem::NotFound);
        Person noDept = NewPerson("9");
        // No department is added in this test, so id 4711 names none.
        noDept.deptid = 4711;
        rows("department gone", noDept, SaveMode::Add, {}, PersonProblem::DepartmentMissing);
        // Terminal 3 is registered in the test world and 4 is not (see
        // editorFieldsAndUnsavedTemplates). A single unknown terminal is enough for the save to be
        // refused.
        rows("terminal not registered", NewPerson("9"), SaveMode::Add, {"3", "4"},
             PersonProblem::TerminalMissing);
        // 4294967296 is 2^32, one more than the largest 32-bit unsigned value, 4294967295.
        rows("number beyond 32 bits", NewPerson("4294967296"), SaveMode::Add, {},
             PersonProblem::NumberTooLong);
        Person password = NewPerson("9");
        password.pwd = QStringLiteral("1048576");
        rows("password beyond the record", password, SaveMode::Add, {},
             PersonProblem::PasswordTooLarge);
    }
    // Stores person 7 (card 555, terminal 1) and person 8, and snapshots Userinfo. Then it
    // attempts the save. On a refusal nothing may have been written, so the rows and pairings must
    // equal the snapshot.
    void refusedWithWhatIsStored() {
        QFETCH(Person, person);
        QFETCH(SaveMode, mode);
        QFETCH(QStringList, terminals);
        QFETCH(PersonProblem, problem);
        TAVREL_PERSON_WORLD(m_databases, db);
        Person seven = NewPerson(QStringLiteral("7"));
        seven.cardnum = QStringLiteral("555");
        QVERIFY(test::AddPerson(*db, seven, {QStringLiteral("1")}));
        QVERIFY(test::AddPerson(*db, NewPerson(QStringLiteral("8"))));
        const QStringList before = test::Rows(*db, "SELECT * FROM Userinfo ORDER BY Userid");

        const auto result = SavePerson(*db, person, mode, terminals);
        QCOMPARE(result.check.problem, problem);
        // The "own card" row is a successful change that may alter rows, so only refused rows
        // check that everything is unchanged.
        if (problem != PersonProblem::None) {
            QVERIFY(!PersonSaveMessage(result).isEmpty());
            QCOMPARE(test::Rows(*db, "SELECT * FROM Userinfo ORDER BY Userid"), before);
            QCOMPARE(test::PairingsOf(*db, QStringLiteral("7")), QStringList{"1:0"});
            // UserPower holds one row per pairing: person 7 on terminal 1. A count of 1 means no
            // pairing was added or removed.
            QCOMPARE(count(*db, QStringLiteral("UserPower")), 1);
        }
    }

    // What the editor checks when the number or card field is left, and the templates it
    // discards when a new person is not saved.
    void editorFieldsAndUnsavedTemplates_data() { TAVREL_BOTH_DIALECTS(); }
    void editorFieldsAndUnsavedTemplates() {
        TAVREL_PERSON_WORLD(m_databases, db);
        Person seven = NewPerson(QStringLiteral("7"));
        seven.cardnum = QStringLiteral("555");
        QVERIFY(test::AddPerson(*db, seven));
        Person typed = NewPerson(QStringLiteral("9"));
        typed.cardnum = QStringLiteral("555");
        // Gathers the stored facts without saving. Person 9 is not stored, card 555 is held by 7,
        // and terminal 4 is unknown. CheckPerson then reports one problem from these facts, here
        // the one keyed Msg160.
        const auto facts = ReadPersonFacts(*db, typed, {"3", "4"});
        QVERIFY(facts);
        QVERIFY(!facts->numberStored);
        QVERIFY(facts->cardTaken);
        QCOMPARE(facts->unknownTerminals, QStringList{"4"});
        QCOMPARE(PersonProblemKey(CheckPerson(typed, SaveMode::Add, *facts).problem),
                 QStringLiteral("Msg160"));
        // For person 7 the number is stored, but its own card does not count as taken. Adding 7
        // again therefore gives Msg84.
        const auto own = ReadPersonFacts(*db, seven);
        QVERIFY(own && own->numberStored && !own->cardTaken);
        QCOMPARE(PersonProblemKey(CheckPerson(seven, SaveMode::Add, *own).problem),
                 QStringLiteral("Msg84"));

        // The folder is passed with a trailing slash. QTemporaryDir deletes it when the test ends.
        QTemporaryDir home;
        const QString folder = home.path() + u'/';
        for (const QString userid : {"7", "9"}) {
            for (const QString& path : PersonTemplatePaths(folder, userid))
                QVERIFY(touch(path));
        }
        // Returns the paths it removed. Person 9 is not stored, so every one of its template paths
        // is removed and returned.
        QCOMPARE(DiscardUnsavedTemplates(*db, folder, QStringLiteral("9")),
                 PersonTemplatePaths(folder, QStringLiteral("9")));
        QVERIFY(!HasFingerprint(folder, QStringLiteral("9"), 1));
        QVERIFY(!HasFingerprint(folder, QStringLiteral("9"), 2));
        // A stored person's templates are theirs and stay.
        QVERIFY(DiscardUnsavedTemplates(*db, folder, QStringLiteral("7")).isEmpty());
        QVERIFY(HasFingerprint(folder, QStringLiteral("7"), 1));
        QVERIFY(HasFingerprint(folder, QStringLiteral("7"), 2));
    }

    // The editor's card check, as every other, compares the card's number: the terminals
    // keep 555, 0555 and 000555 as one card.
    void editorCardCheckComparesNumbers_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // The stored card is 00555. 555, 0555 and 000555 equal it as numbers. 5550 and 55 do not:
        // a trailing zero counts, and a shorter number is no prefix match.
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
            const QByteArray name = test::DialectName(dialect).toLatin1();
            QTest::newRow(name + ", 555") << dialect << QStringLiteral("555") << true;
            QTest::newRow(name + ", 0555") << dialect << QStringLiteral("0555") << true;
            QTest::newRow(name + ", 000555") << dialect << QStringLiteral("000555") << true;
            QTest::newRow(name + ", 5550") << dialect << QStringLiteral("5550") << false;
            QTest::newRow(name + ", 55") << dialect << QStringLiteral("55") << false;
        }
    }
    void editorCardCheckComparesNumbers() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        TAVREL_PERSON_WORLD(m_databases, db);
        Person seven = NewPerson(QStringLiteral("7"));
        // The stored card has leading zeros, so a plain text comparison would miss every row.
        seven.cardnum = QStringLiteral("00555");
        QVERIFY(test::AddPerson(*db, seven));
        Person nine = NewPerson(QStringLiteral("9"));
        nine.cardnum = typed;
        const auto facts = ReadPersonFacts(*db, nine);
        QVERIFY(facts);
        QCOMPARE(facts->cardTaken, taken);
    }

    void search_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<PersonQuery>("query");
        QTest::addColumn<QStringList>("found");
        // Adds each query once per dialect, named "case dialect".
        const auto rows = [](const char* name, const PersonQuery& query, const QStringList& found) {
            for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
                QTest::addRow("%s %s", name, qPrintable(test::DialectName(dialect)))
                    << dialect << query << found;
        };
        // Stored: 1 "O'Brien 100%", 2 "O'Brien 100x", 12 on terminal 3, 13 on 3 and 10,
        // 20 in department A, 21 in B.
        rows("everybody", {}, {"1", "12", "13", "2", "20", "21"});
        rows("number", {"12", {}, {}, {}}, {"12"});
        // The number is matched exactly: "1%" is not a pattern, so it finds neither 1 nor 12.
        rows("number is not a pattern", {"1%", {}, {}, {}}, {});
        rows("name with a quote and a percent sign", {{}, "O'Brien 100%", {}, {}}, {"1"});
        // Names are compared exactly: "O'Brien%" matches neither name, though both begin with
        // O'Brien.
        rows("name pattern finds nothing", {{}, "O'Brien%", {}, {}}, {});
        // Text after a quote is only part of the name to match, so this finds nobody rather than
        // everybody.
        rows("name that closes the quote", {{}, "x' OR '1'='1", {}, {}}, {});
        rows("terminal", {{}, {}, "3", {}}, {"12", "13"});
        // "010" finds person 13, who is paired with "10": terminal numbers are compared as
        // numbers.
        rows("terminal with leading zeros", {{}, {}, "010", {}}, {"13"});
        rows("number and terminal", {"12", {}, "3", {}}, {"12"});
        rows("number not on the terminal", {"12", {}, "10", {}}, {});
        // -1 and -2 are placeholders that search() replaces with department A's and B's ids.
        rows("departments", {{}, {}, {}, QList<int>{-1, -2}}, {"20", "21"});
        rows("one department", {{}, {}, {}, QList<int>{-2}}, {"21"});
        // A present but empty department list finds nobody. In the "everybody" row, the missing
        // list puts no limit at all.
        rows("no department", {{}, {}, {}, QList<int>{}}, {});
    }
    void search() {
        QFETCH(PersonQuery, query);
        QFETCH(QStringList, found);
        TAVREL_PERSON_WORLD(m_databases, db);
        const auto a = AddDepartmentRow(*db, QStringLiteral("A"));
        const auto b = AddDepartmentRow(*db, QStringLiteral("B"));
        QVERIFY(a && b);
        QVERIFY(test::AddPerson(*db, NewPerson("1", "O'Brien 100%")));
        QVERIFY(test::AddPerson(*db, NewPerson("2", "O'Brien 100x")));
        QVERIFY(test::AddPerson(*db, NewPerson("12"), {"3"}));
        QVERIFY(test::AddPerson(*db, NewPerson("13"), {"3", "10"}));
        Person inA = NewPerson("20");
        inA.deptid = *a;
        Person inB = NewPerson("21");
        inB.deptid = *b;
        QVERIFY(test::AddPerson(*db, inA) && test::AddPerson(*db, inB));
        // Departments are given as -1 and -2 in the table: the ids the database chose.
        if (query.departments) {
            for (int& id : *query.departments)
                id = id == -1 ? *a : *b;
        }
        QCOMPARE(numbers(SearchPersons(*db, query)), found);
    }

    void deletionTakesEverythingOfThePerson_data() { TAVREL_BOTH_DIALECTS(); }
    void deletionTakesEverythingOfThePerson() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QTemporaryDir home;
        const QString folder = home.path() + u'/';
        // Checkinout comes first because it needs a CheckTime. It is filled on its own, and
        // sliced(1) fills the rest with Userid only.
        const QStringList tables{"Checkinout", "CheckLog", "Usershift", "UserTempshift",
                                 "UserLeave"};
        // Persons 5 and 6 get the same data: terminals 1 and 2, a row in each table, and every
        // template file. Person 6 is the one that must survive.
        for (const QString& userid : {QStringLiteral("5"), QStringLiteral("6")}) {
            QVERIFY(test::AddPerson(*db, NewPerson(userid), {"1", "2"}));
            QVERIFY(test::Execute(*db, QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime) "
                                                      "VALUES ('%1', '2024-01-02 08:00:00')")
                                           .arg(userid)));
            for (const QString& table : tables.sliced(1))
                QVERIFY(test::Execute(
                    *db,
                    QStringLiteral("INSERT INTO %1 (Userid) VALUES ('%2')").arg(table, userid)));
            for (const QString& path : PersonTemplatePaths(folder, userid))
                QVERIFY(touch(path));
        }
        // A stored number with a leading zero names no file: person 5's are not its own.
        QVERIFY(test::Execute(*db, "INSERT INTO Userinfo (Userid) VALUES ('05')"));
        QVERIFY(PersonTemplatePaths(folder, QStringLiteral("05")).isEmpty());
        const auto odd = DeletePersonData(*db, folder, QStringLiteral("05"));
        QVERIFY(odd.ok && odd.personStored);
        QVERIFY(HasFingerprint(folder, QStringLiteral("5"), 1));

        // filesLeft is empty when every template file of the person was removed.
        const auto deleted = DeletePersonData(*db, folder, QStringLiteral("5"));
        QVERIFY(deleted.ok && deleted.personStored);
        QVERIFY(deleted.filesLeft.isEmpty());
        // Afterwards each table holds only person 6. UserPower holds two rows for 6, one per
        // terminal.
        for (const QString& table : tables + QStringList{"UserPower", "Userinfo"}) {
            const QStringList left = table == QLatin1String("UserPower")
                                         ? QStringList{QStringLiteral("6"), QStringLiteral("6")}
                                         : QStringList{QStringLiteral("6")};
            QCOMPARE(test::Rows(*db, QStringLiteral("SELECT Userid FROM %1").arg(table)), left);
        }
        QVERIFY(!HasFingerprint(folder, QStringLiteral("5"), 1));
        QVERIFY(!HasFingerprint(folder, QStringLiteral("5"), 2));
        QVERIFY(HasFingerprint(folder, QStringLiteral("6"), 1));
        QVERIFY(HasFingerprint(folder, QStringLiteral("6"), 2));

        // A table the database does not have holds nothing of anybody.
        QVERIFY(test::Execute(*db, "DROP TABLE UserLeave"));
        // Person 6 is deleted even though UserLeave no longer exists. Userinfo then counts 0: rows
        // "05", "5" and "6" are all gone.
        const auto again = DeletePersonData(*db, folder, QStringLiteral("6"));
        QVERIFY(again.ok && again.personStored);
        QCOMPARE(count(*db, QStringLiteral("Userinfo")), 0);
        QVERIFY(!HasFingerprint(folder, QStringLiteral("6"), 1));
        // Deleting a person who is no longer stored still succeeds, with personStored false.
        const auto nobody = DeletePersonData(*db, folder, QStringLiteral("6"));
        QVERIFY(nobody.ok && !nobody.personStored);
    }

    void failedDeletionKeepsRowsAndFiles_data() { TAVREL_BOTH_DIALECTS(); }
    void failedDeletionKeepsRowsAndFiles() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QTemporaryDir home;
        const QString folder = home.path() + u'/';
        QVERIFY(test::AddPerson(*db, NewPerson("5"), {"1"}));
        QVERIFY(test::Execute(*db, "INSERT INTO Checkinout (Userid, CheckTime) "
                                   "VALUES ('5', '2024-01-02 08:00:00')"));
        QVERIFY(touch(PersonTemplatePaths(folder, QStringLiteral("5")).front()));
        // The pairings come after the records: by then the records are deleted, and must
        // come back.
        QVERIFY(test::RefuseDeletingPairings(*db));
        // After the refused pairing delete, the expectations below require the whole deletion to
        // be undone. The Checkinout row, the Userinfo row, the pairing and the template file must
        // all remain.
        const auto result = DeletePersonData(*db, folder, QStringLiteral("5"));
        QVERIFY(!result.ok);
        QVERIFY(result.error.isValid());
        QCOMPARE(count(*db, QStringLiteral("Checkinout")), 1);
        QCOMPARE(count(*db, QStringLiteral("Userinfo")), 1);
        QCOMPARE(test::PairingsOf(*db, QStringLiteral("5")), QStringList{"1:0"});
        QVERIFY(HasFingerprint(folder, QStringLiteral("5"), 1));
    }

private:
    // Adds a department through AddDepartment and gives its id, or nullopt when adding failed. The
    // search test uses the ids the database chose.
    static std::optional<int> AddDepartmentRow(const app::DatabaseConnection& db,
                                               const QString& name = QStringLiteral("Sales")) {
        const auto result = AddDepartment(db, name, 0);
        return result.ok() ? std::optional<int>(result.id) : std::nullopt;
    }
};

QTEST_GUILESS_MAIN(TestPersonStore)
#include "test_person_store.moc"
