// The checks a person passes before being saved, with what the database says about them.
#include "personnel/PersonChecks.h"

#include <QtTest>

using namespace tavrel::personnel;

// Each of these types is a column of the data table in check_data, and QTest::addColumn and QFETCH
// can carry a type only once it is declared as a metatype.
Q_DECLARE_METATYPE(tavrel::personnel::Person)
Q_DECLARE_METATYPE(tavrel::personnel::PersonFacts)
Q_DECLARE_METATYPE(tavrel::personnel::PersonProblem)
Q_DECLARE_METATYPE(tavrel::personnel::SaveMode)

namespace {

// Builds a person that passes every check when added with default facts, as the row "valid new
// person" shows: the number, card and password are all digits, and the password's value stays in
// range.
Person person(const QString& userid) {
    Person p;
    p.userid = userid;
    p.name = QStringLiteral("张三");
    p.cardnum = QStringLiteral("1234567");
    p.pwd = QStringLiteral("0012");
    return p;
}

// Starts from the valid person numbered 1024 and applies one change to it, so that the problem a
// row expects can only come from the field that change touched.
template <typename Change>
Person changed(Change change) {
    Person p = person(QStringLiteral("1024"));
    change(p);
    return p;
}

} // namespace

class TestPersonChecks : public QObject {
    Q_OBJECT
private slots:
    // The facts column stands for what the database would answer about the person. Because it is
    // given directly, CheckPerson is tested here without any database.
    void check_data() {
        QTest::addColumn<Person>("person");
        QTest::addColumn<SaveMode>("mode");
        QTest::addColumn<PersonFacts>("facts");
        QTest::addColumn<PersonProblem>("problem");
        QTest::addColumn<QString>("key");

        // A default PersonFacts is a number not yet stored. Setting numberStored makes Add run
        // into an existing number, while Change with the default facts finds nobody to change.
        const PersonFacts fresh;
        PersonFacts stored;
        stored.numberStored = true;
        const auto add = SaveMode::Add;
        const auto change = SaveMode::Change;

        QTest::newRow("valid new person")
            << person("1024") << add << fresh << PersonProblem::None << QString();
        QTest::newRow("valid change")
            << person("1024") << change << stored << PersonProblem::None << QString();
        QTest::newRow("number empty")
            << person("") << add << fresh << PersonProblem::NumberEmpty << "Msg83";
        QTest::newRow("number 0123")
            << person("0123") << add << fresh << PersonProblem::NumberLeadingZero << "Msg159";
        // A lone 0 is treated as a leading zero, not as the value zero, so it gets the same key as
        // 0123.
        QTest::newRow("number 0") << person("0") << add << fresh << PersonProblem::NumberLeadingZero
                                  << "Msg159";
        QTest::newRow("number with a letter")
            << person("12a") << add << fresh << PersonProblem::NumberNotDigits
            << "PersonNumberNotDigits";
        QTest::newRow("number with a blank")
            << person("12 3") << add << fresh << PersonProblem::NumberNotDigits
            << "PersonNumberNotDigits";
        // Eight digits is the longest number accepted. The next row's nine digits are refused even
        // though their value is small.
        QTest::newRow("number of 8 digits")
            << person("99999999") << add << fresh << PersonProblem::None << QString();
        QTest::newRow("number of 9 digits")
            << person("100000000") << add << fresh << PersonProblem::NumberTooLong
            << "PersonNumberTooLong";
        // 4294967296 does not fit in 32 bits. It is refused by the same length rule as the
        // nine-digit number.
        QTest::newRow("number beyond 32 bits")
            << person("4294967296") << add << fresh << PersonProblem::NumberTooLong
            << "PersonNumberTooLong";
        QTest::newRow("number taken")
            << person("1024") << add << stored << PersonProblem::NumberExists << "Msg84";
        QTest::newRow("changing nobody")
            << person("1024") << change << fresh << PersonProblem::NotFound << "Msg115";

        PersonFacts cardTaken;
        cardTaken.cardTaken = true;
        QTest::newRow("card of another person")
            << person("1024") << add << cardTaken << PersonProblem::CardExists << "Msg160";
        // An empty card is never compared with stored cards, so cardTaken has no effect on it.
        QTest::newRow("no card is nobody's card")
            << changed([](Person& p) { p.cardnum.clear(); }) << add << cardTaken
            << PersonProblem::None << QString();
        QTest::newRow("card with a letter")
            << changed([](Person& p) { p.cardnum = QStringLiteral("12x"); }) << add << fresh
            << PersonProblem::CardNotDigits << "PersonCardNotDigits";
        // The widest record takes cards below 0xFF000000; the first byte 0xFF means no card.
        QTest::newRow("largest card")
            << changed([](Person& p) { p.cardnum = QStringLiteral("4278190079"); }) << add << fresh
            << PersonProblem::None << QString();
        // 4278190080 is 0xFF000000, the first value whose top byte is 0xFF, and so the smallest
        // card refused.
        QTest::newRow("card beyond the record")
            << changed([](Person& p) { p.cardnum = QStringLiteral("4278190080"); }) << add << fresh
            << PersonProblem::CardTooLarge << "PersonCardTooLarge";
        QTest::newRow("password with a letter")
            << changed([](Person& p) { p.pwd = QStringLiteral("12a4"); }) << add << fresh
            << PersonProblem::PasswordNotDigits << "PersonPasswordNotDigits";
        // The length rule applies before the value rule: sixteen digits are refused even though
        // their value is 1.
        QTest::newRow("password of 16 digits")
            << changed([](Person& p) { p.pwd = QStringLiteral("0000000000000001"); }) << add
            << fresh << PersonProblem::PasswordTooLong << "PersonPasswordTooLong";
        QTest::newRow("password 1048576")
            << changed([](Person& p) { p.pwd = QStringLiteral("1048576"); }) << add << fresh
            << PersonProblem::PasswordTooLarge << "PersonPasswordTooLarge";
        // The value is what counts, with its leading zeros dropped. 0001048575 has ten characters
        // but the value 1048575, which is accepted, while 1048576 in the row above is refused.
        QTest::newRow("password 1048575 with leading zeros")
            << changed([](Person& p) { p.pwd = QStringLiteral("0001048575"); }) << add << fresh
            << PersonProblem::None << QString();
        // Group values on both sides of the range are refused with one key. Here 17 lies above it
        // and -1 below.
        QTest::newRow("group 17") << changed([](Person& p) { p.groupid = 17; }) << add << fresh
                                  << PersonProblem::GroupRange << "PersonGroupRange";
        QTest::newRow("group -1") << changed([](Person& p) { p.groupid = -1; }) << add << fresh
                                  << PersonProblem::GroupRange << "PersonGroupRange";
        QTest::newRow("verify mode 4") << changed([](Person& p) { p.userFlag = 4; }) << add << fresh
                                       << PersonProblem::ModeRange << "PersonModeRange";
        QTest::newRow("authority 4") << changed([](Person& p) { p.mgFlag = 4; }) << add << fresh
                                     << PersonProblem::AuthorityRange << "PersonAuthorityRange";
        QTest::newRow("name with a tab")
            << changed([](Person& p) { p.name = QStringLiteral("Li\tWei"); }) << add << fresh
            << PersonProblem::TextInvalid << "PersonTextInvalid";
        // Length limits differ by field: 51 characters are too many for a name, yet the
        // 150-character address in the next row passes. All text faults share one key, and the
        // field's name goes into detail.
        QTest::newRow("name of 51 characters")
            << changed([](Person& p) { p.name = QString(51, u'名'); }) << add << fresh
            << PersonProblem::TextInvalid << "PersonTextInvalid";
        QTest::newRow("address of 150 characters")
            << changed([](Person& p) { p.address = QString(150, u'路'); }) << add << fresh
            << PersonProblem::None << QString();
        QTest::newRow("sex of 11 characters")
            << changed([](Person& p) { p.sex = QString(11, u'x'); }) << add << fresh
            << PersonProblem::TextInvalid << "PersonTextInvalid";

        PersonFacts noDepartment;
        noDepartment.departmentExists = false;
        // departmentExists matters only when the person asks for a department. The next row, with
        // no deptid, passes with the same facts.
        QTest::newRow("department gone")
            << changed([](Person& p) { p.deptid = 9; }) << add << noDepartment
            << PersonProblem::DepartmentMissing << "PersonDeptMissing";
        QTest::newRow("no department asked for")
            << person("1024") << add << noDepartment << PersonProblem::None << QString();
        // Any non-empty list of unknown terminals is a problem, whatever the person's other
        // fields.
        PersonFacts unknownTerminal;
        unknownTerminal.unknownTerminals = QStringList{QStringLiteral("9")};
        QTest::newRow("terminal not registered")
            << person("1024") << add << unknownTerminal << PersonProblem::TerminalMissing
            << "PersonTerminalMissing";
    }
    // PersonProblemKey gives an empty string for None. PersonProblemText is empty exactly when the
    // key is, so every refusal has words and a pass has none.
    void check() {
        QFETCH(Person, person);
        QFETCH(SaveMode, mode);
        QFETCH(PersonFacts, facts);
        QFETCH(PersonProblem, problem);
        QFETCH(QString, key);
        const PersonCheck check = CheckPerson(person, mode, facts);
        QCOMPARE(check.problem, problem);
        QCOMPARE(PersonProblemKey(check.problem), key);
        QCOMPARE(PersonProblemText(check).isEmpty(), key.isEmpty());
    }

    // The message text takes its detail from the check. Unknown terminals are joined with commas,
    // and a text fault starts with the field's name, taken from detail.
    void messagesNameWhatIsWrong() {
        PersonFacts unknown;
        unknown.unknownTerminals = QStringList{QStringLiteral("9"), QStringLiteral("12")};
        const PersonCheck terminals =
            CheckPerson(person(QStringLiteral("1")), SaveMode::Add, unknown);
        QCOMPARE(PersonProblemText(terminals), QStringLiteral("机器9,12未登记！"));
        Person tab = person(QStringLiteral("1"));
        tab.telephone = QStringLiteral("1\t2");
        const PersonCheck text = CheckPerson(tab, SaveMode::Add, {});
        QCOMPARE(text.detail, QStringLiteral("Telephone"));
        QVERIFY(PersonProblemText(text).startsWith(QStringLiteral("Telephone")));
        QCOMPARE(PersonProblemText(CheckPerson(person(QStringLiteral("0123")), SaveMode::Add, {})),
                 QStringLiteral("人员编号首位不能是0，请重新输入！"));
    }
};

// Creates a main function without a GUI application, which is enough because the checks open no
// windows.
QTEST_GUILESS_MAIN(TestPersonChecks)
#include "test_person_checks.moc"
