// Pairings of persons and terminals on SQLite and on a real PostgreSQL server: replacing them,
// copying one person's permissions to others, and the permission tree.
#include "PersonWorld.h"
#include "personnel/PermissionTree.h"
#include "personnel/TerminalPairings.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::personnel;
using test::NewPerson;
using test::PairingsOf;

namespace {

bool pair(const app::DatabaseConnection& db, const QString& userid, const QString& terminal,
          int flag) {
    return test::Execute(db, QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, "
                                            "PowerFlag) VALUES ('%1', '%2', %3)")
                                 .arg(userid, terminal)
                                 .arg(flag));
}

// Person with a group, a verify mode and pairings as backup leaves them (`PowerFlag` kept).
bool addPaired(const app::DatabaseConnection& db, const QString& userid, int group, int mode,
               const QList<std::pair<QString, int>>& pairings) {
    Person person = NewPerson(userid);
    person.groupid = group;
    person.userFlag = mode;
    if (!test::AddPerson(db, person))
        return false;
    for (const auto& [terminal, flag] : pairings) {
        if (!pair(db, userid, terminal, flag))
            return false;
    }
    return true;
}

QString groupAndMode(const app::DatabaseConnection& db, const QString& userid) {
    return test::Rows(db, QStringLiteral("SELECT Groupid, UserFlag FROM Userinfo WHERE Userid = "
                                         "'%1'")
                              .arg(userid))
        .join(u';');
}

QStringList checkedTexts(const PermissionTree& tree) {
    QStringList texts;
    for (const PermissionNode& node : tree.nodes()) {
        if (node.checked)
            texts << node.text;
    }
    return texts;
}

std::size_t indexOf(const PermissionTree& tree, const QString& text) {
    for (std::size_t i = 0; i < tree.nodes().size(); ++i) {
        if (tree.nodes()[i].text == text)
            return i;
    }
    return tree.nodes().size();
}

} // namespace

class TestPairings : public QObject {
    Q_OBJECT

    test::TestDatabases m_databases;

private slots:
    void replacePairings_data() { TAVREL_BOTH_DIALECTS(); }
    void replacePairings() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(addPaired(*db, "7", 1, 0, {{"1", 3}, {"2", 0}}));

        auto result = ReplacePairings(*db, "7", {"3", "010", "3"});
        QVERIFY2(result.ok(), qPrintable(PairingMessage(result)));
        QCOMPARE(PairingsOf(*db, "7"), (QStringList{"10:0", "3:0"}));

        result = ReplacePairings(*db, "7", {"2", "4", "5"});
        QCOMPARE(result.outcome, PairingOutcome::TerminalMissing);
        QCOMPARE(result.detail, QStringLiteral("4,5"));
        QCOMPARE(PairingsOf(*db, "7"), (QStringList{"10:0", "3:0"}));

        result = ReplacePairings(*db, "404", {"1"});
        QCOMPARE(result.outcome, PairingOutcome::PersonMissing);
        QCOMPARE(PairingMessage(result), QStringLiteral("输入的人员编号不存在，请检查！"));
        QVERIFY(PairingsOf(*db, "404").isEmpty());

        QVERIFY(ReplacePairings(*db, "7", {}).ok());
        QVERIFY(PairingsOf(*db, "7").isEmpty());
    }

    // The old pairings are deleted before the new ones go in: a failure in between must not
    // leave the person on no terminal.
    void failedReplaceKeepsOldPairings_data() { TAVREL_BOTH_DIALECTS(); }
    void failedReplaceKeepsOldPairings() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(addPaired(*db, "8", 1, 0, {{"1", 3}, {"2", 0}}));
        QVERIFY(
            test::RefuseOnUserPower(*db, "INSERT", "NEW.Userid = '8' AND NEW.ClientNumber = '13'"));
        const auto result = ReplacePairings(*db, "8", {"3", "13"});
        QCOMPARE(result.outcome, PairingOutcome::DatabaseError);
        QVERIFY(PairingMessage(result).contains(QStringLiteral("refused")));
        QCOMPARE(PairingsOf(*db, "8"), (QStringList{"1:3", "2:0"}));
        // The connection is usable afterwards.
        QVERIFY(ReplacePairings(*db, "8", {"3"}).ok());
        QCOMPARE(PairingsOf(*db, "8"), QStringList{"3:0"});
    }

    void copyPower_data() { TAVREL_BOTH_DIALECTS(); }
    void copyPower() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(addPaired(*db, "5", 7, 2, {{"3", 1}, {"10", 3}}));
        QVERIFY(addPaired(*db, "8", 1, 0, {{"1", 0}}));
        QVERIFY(addPaired(*db, "9", 2, 1, {}));
        QVERIFY(addPaired(*db, "6", 4, 3, {{"2", 0}}));

        const CopyPowerResult copied = CopyPower(*db, "5", {"5", "8", "404", "9"});
        QCOMPARE(copied.source, PairingOutcome::Done);
        QCOMPARE(copied.targets.size(), std::size_t(4));
        QCOMPARE(copied.targets[0].outcome, PairingOutcome::SourceSkipped);
        QCOMPARE(copied.targets[1].outcome, PairingOutcome::Done);
        QCOMPARE(copied.targets[2].outcome, PairingOutcome::PersonMissing);
        QCOMPARE(copied.targets[3].outcome, PairingOutcome::Done);
        for (const QString target : {"5", "8", "9"}) {
            QCOMPARE(groupAndMode(*db, target), QStringLiteral("7:2"));
            QCOMPARE(PairingsOf(*db, target), (QStringList{"10:3", "3:1"}));
        }
        QVERIFY(PairingsOf(*db, "404").isEmpty());
        QCOMPARE(groupAndMode(*db, "6"), QStringLiteral("4:3"));

        // The source is checked before anything is asked or written.
        QCOMPARE(CheckCopySource(*db, "5").outcome, PairingOutcome::Done);
        QCOMPARE(CheckCopySource(*db, "404").outcome, PairingOutcome::PersonMissing);

        // Progress after every target, the skipped source included.
        std::vector<std::size_t> progress;
        CopyPower(*db, "5", {"8", "5", "9"},
                  [&progress](std::size_t done) { progress.push_back(done); });
        QCOMPARE(progress, (std::vector<std::size_t>{1, 2, 3}));

        // A source whose pairings cannot be read is a failure with its reason, not a person
        // without terminals.
        QVERIFY(test::Execute(*db, "ALTER TABLE UserPower RENAME TO UserPowerGone"));
        const CopyPowerResult unread = CopyPower(*db, "5", {"8"});
        QCOMPARE(unread.source, PairingOutcome::DatabaseError);
        QVERIFY(unread.sourceError.isValid());
        QVERIFY(unread.targets.empty());
        QVERIFY(test::Execute(*db, "ALTER TABLE UserPowerGone RENAME TO UserPower"));

        // Nobody to copy from: nothing changes.
        const CopyPowerResult missing = CopyPower(*db, "404", {"6"});
        QCOMPARE(missing.source, PairingOutcome::PersonMissing);
        QVERIFY(missing.targets.empty());
        QCOMPARE(PairingsOf(*db, "6"), QStringList{"2:0"});

        // Copying from a person without pairings takes the target's away.
        QVERIFY(addPaired(*db, "4", 0, 0, {}));
        QVERIFY(CopyPower(*db, "4", {"6"}).targets.front().ok());
        QVERIFY(PairingsOf(*db, "6").isEmpty());
        QCOMPARE(groupAndMode(*db, "6"), QStringLiteral("0:0"));
    }

    void failedCopyLeavesTargetWhole_data() { TAVREL_BOTH_DIALECTS(); }
    void failedCopyLeavesTargetWhole() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(addPaired(*db, "5", 7, 2, {{"3", 1}, {"13", 3}}));
        QVERIFY(addPaired(*db, "8", 1, 0, {{"1", 0}, {"2", 3}}));
        QVERIFY(addPaired(*db, "9", 2, 1, {{"1", 0}}));
        QVERIFY(
            test::RefuseOnUserPower(*db, "INSERT", "NEW.Userid = '8' AND NEW.ClientNumber = '13'"));
        const CopyPowerResult copied = CopyPower(*db, "5", {"8", "9"});
        QCOMPARE(copied.targets.size(), std::size_t(2));
        QCOMPARE(copied.targets[0].outcome, PairingOutcome::DatabaseError);
        QCOMPARE(groupAndMode(*db, "8"), QStringLiteral("1:0"));
        QCOMPARE(PairingsOf(*db, "8"), (QStringList{"1:0", "2:3"}));
        // The next person is copied all the same.
        QCOMPARE(copied.targets[1].outcome, PairingOutcome::Done);
        QCOMPARE(groupAndMode(*db, "9"), QStringLiteral("7:2"));
        QCOMPARE(PairingsOf(*db, "9"), (QStringList{"13:3", "3:1"}));
    }

    void permissionTree_data() { TAVREL_BOTH_DIALECTS(); }
    void permissionTree() {
        TAVREL_PERSON_WORLD(m_databases, db);
        // A terminal numbered 0 on the first floor, from a registry older than the number
        // check: its pairing must show on its own node, not on a floor.
        QVERIFY(test::Execute(*db, "INSERT INTO FingerClient (Clientid, ClientName, ClientNumber, "
                                   "FloorID) VALUES ('999', 'Old', '0', 0)"));
        QVERIFY(addPaired(*db, "7", 1, 0, {{"0", 0}, {"3", 0}}));

        auto tree = PermissionTree::Load(*db, "7");
        QVERIFY(tree);
        QStringList texts;
        for (const PermissionNode& node : tree->nodes())
            texts << node.text;
        QCOMPARE(texts,
                 (QStringList{"第1组", "0[Old]", "10[Gate 10]", "第2组", "1[Gate 1]", "第3组",
                              "2[Gate 2]", "第4组", "13[Gate 13]", "3[Gate 3]", "第5组"}));
        // Floors stay unchecked even when a terminal of theirs is paired.
        QCOMPARE(checkedTexts(*tree), (QStringList{"0[Old]", "3[Gate 3]"}));

        // A floor takes its terminals with it; the last terminal unchecked unchecks the floor.
        tree->toggle(indexOf(*tree, "第4组"));
        QCOMPARE(checkedTexts(*tree), (QStringList{"0[Old]", "第4组", "13[Gate 13]", "3[Gate 3]"}));
        tree->toggle(indexOf(*tree, "13[Gate 13]"));
        QCOMPARE(checkedTexts(*tree), (QStringList{"0[Old]", "第4组", "3[Gate 3]"}));
        tree->toggle(indexOf(*tree, "3[Gate 3]"));
        QCOMPARE(checkedTexts(*tree), QStringList{"0[Old]"});
        tree->toggle(indexOf(*tree, "1[Gate 1]"));
        QCOMPARE(checkedTexts(*tree), (QStringList{"0[Old]", "第2组", "1[Gate 1]"}));
        tree->toggle(indexOf(*tree, "第5组")); // a floor without terminals stores nothing
        QCOMPARE(tree->checkedTerminals(), (QStringList{"0", "1"}));

        // Saving keeps terminal 0.
        QVERIFY(ReplacePairings(*db, "7", tree->checkedTerminals()).ok());
        QCOMPARE(PairingsOf(*db, "7"), (QStringList{"0:0", "1:0"}));

        // Several persons at once: nothing checked, and saving unchanged pairs with nothing.
        const auto none = PermissionTree::Load(*db, {});
        QVERIFY(none);
        QVERIFY(checkedTexts(*none).isEmpty());
        QVERIFY(none->checkedTerminals().isEmpty());
    }

    // The tree over the terminals the caller read from the registry: those and no others,
    // in the order given within each floor.
    void permissionTreeOverGivenTerminals_data() { TAVREL_BOTH_DIALECTS(); }
    void permissionTreeOverGivenTerminals() {
        TAVREL_PERSON_WORLD(m_databases, db);
        QVERIFY(addPaired(*db, "7", 1, 0, {{"2", 0}, {"3", 0}}));
        const auto registry = app::LoadTerminalRecords(*db);
        QVERIFY(registry);
        std::vector<app::TerminalRecord> given;
        for (const app::TerminalRecord& record : *registry) {
            if (record.clientNumber != QStringLiteral("2"))
                given.insert(given.begin(), record);
        }
        QSqlError error;
        const auto tree = PermissionTree::Load(*db, given, "7", &error);
        QVERIFY2(tree, qPrintable(error.text()));
        QStringList texts;
        for (const PermissionNode& node : tree->nodes())
            texts << node.text;
        QCOMPARE(texts, (QStringList{"第1组", "10[Gate 10]", "第2组", "1[Gate 1]", "第3组", "第4组",
                                     "3[Gate 3]", "13[Gate 13]", "第5组"}));
        QCOMPARE(tree->checkedTerminals(), QStringList{"3"});

        // A pairing query that fails is reported, not shown as a person without terminals.
        QVERIFY(test::Execute(*db, "ALTER TABLE UserPower RENAME TO UserPowerGone"));
        QVERIFY(!PermissionTree::Load(*db, given, "7", &error));
        QVERIFY(error.isValid());
    }
};

QTEST_GUILESS_MAIN(TestPairings)
#include "test_pairings.moc"
