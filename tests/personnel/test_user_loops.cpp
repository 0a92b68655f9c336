// Backup, restore, upload, template download and deletion as the runner carries them out:
// simulated terminals over TCP, a real SQLite or PostgreSQL database, real template files.
#include "UserLoopRig.h"
#include "personnel/BackupStoreThread.h"
#include "personnel/UserRecord.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/CommandCodes.h"

#include <QtTest>

using namespace tavrel;
using personnel::PersonToSend;
using personnel::UserFormat;
using test::UserLoopRig;

Q_DECLARE_METATYPE(tavrel::test::Handler)

namespace {

constexpr std::uint32_t kOld = 21;    // speaks the 27-byte format
constexpr std::uint32_t kNew = 22;    // speaks the 30-byte format
constexpr std::uint32_t kHy = 23;     // a family whose templates are not moved
constexpr std::uint32_t kSecond = 24; // a second terminal for whole-command behaviour
constexpr std::uint32_t kLp = 25;     // another such family, on the 27-byte format

constexpr auto kBackup = &engine::UserHandlers::backup;
constexpr auto kRestore = &engine::UserHandlers::restore;
constexpr auto kUpload = &engine::UserHandlers::upload;
constexpr auto kDownload = &engine::UserHandlers::download;
constexpr auto kDelete = &engine::UserHandlers::remove;

// Persons whose values test the formats' corners: passwords with leading zeros, a name
// longer than a record holds, an administrator with and without a card, the largest group.
const std::vector<PersonToSend> kPeople = {
    {QStringLiteral("1"), QStringLiteral("007"), QStringLiteral("1234567"),
     QStringLiteral("张三李四王五"), 3, 1, 3},
    {QStringLiteral("20"), QStringLiteral("0000012"), QString(), QStringLiteral("Ann"), 0, 0, 1},
    {QStringLiteral("300"), QString(), QStringLiteral("65535"), QString(), 16, 2, 3},
    {QStringLiteral("4000"), QStringLiteral("5"), QString(), QStringLiteral("Bo"), 7, 3, 1},
};

PersonToSend numbered(int number) {
    return PersonToSend{QString::number(number),
                        number % 2 ? QStringLiteral("0%1").arg(number) : QString(),
                        QString::number(100 + number),
                        QStringLiteral("P%1").arg(number),
                        std::uint8_t(number % 17),
                        std::uint8_t(number % 4),
                        1};
}

std::vector<PersonToSend> numberedPeople(int count) {
    std::vector<PersonToSend> people;
    for (int n = 1; n <= count; ++n)
        people.push_back(numbered(n));
    return people;
}

QString backupLines(const QString& label, int users) {
    return QStringLiteral("%1备份人员资料完成，记录总数：%2 ，读取成功：%2 ").arg(label).arg(users);
}

// How a backup is cut short.
enum class Cut { Stop, BrokenLink, BlockedFile };

// The bytes of a template file the simulator holds for a person and slot (1 or 2).
QByteArray templateOf(std::uint32_t number, int slot) {
    return sim::GeneratedTemplate(number, slot - 1);
}

} // namespace

class TestUserLoops : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    test::TestDatabases m_databases;

    // Gives the terminal exactly these users, each with the templates of the first
    // `fingerprints` slots, and forgets its command log and faults.
    void stock(std::uint32_t serial, const std::vector<PersonToSend>& people, int fingerprints) {
        m_sim->setFaults(serial, {});
        m_sim->updateState(serial, [&](sim::SimTerminalState& state) {
            state.userList = {};
            state.userList.kept = true;
            state.receivedCommands.clear();
            for (const PersonToSend& person : people) {
                sim::SimUser user{
                    std::get<QByteArray>(personnel::EncodeUserRecord(UserFormatOf(state), person)),
                    {}};
                for (int slot = 1; slot <= fingerprints; ++slot)
                    user.templates[std::size_t(slot - 1)] =
                        templateOf(person.userid.toUInt(), slot);
                state.userList.users.append(user);
            }
        });
    }
    QList<sim::SimUser> usersOn(std::uint32_t serial) const {
        return m_sim->state(serial)->userList.users;
    }
    QStringList requests(std::uint32_t serial, std::uint8_t command) const {
        return test::requestsOf(*m_sim, serial, command);
    }

    // Persons in `Userinfo`, each paired with the terminals given.
    static bool store(const app::DatabaseConnection& db, const std::vector<PersonToSend>& people,
                      const QList<std::uint32_t>& terminals) {
        QSqlQuery person(db.database());
        person.prepare(QStringLiteral("Insert into Userinfo(Userid,Pwd,Cardnum,Name,Groupid,"
                                      "UserFlag,MgFlag) values(?,?,?,?,?,?,?)"));
        QSqlQuery pairing(db.database());
        pairing.prepare(
            QStringLiteral("Insert into UserPower(Userid,ClientNumber,PowerFlag) values(?,?,0)"));
        for (const PersonToSend& p : people) {
            for (const QVariant& value :
                 {QVariant(p.userid), QVariant(p.password), QVariant(p.card), QVariant(p.name),
                  QVariant(p.group), QVariant(p.verifyMode), QVariant(p.mgFlag)})
                person.addBindValue(value);
            if (!person.exec())
                return false;
            for (const std::uint32_t terminal : terminals) {
                pairing.addBindValue(p.userid);
                pairing.addBindValue(QString::number(terminal));
                if (!pairing.exec())
                    return false;
            }
        }
        return true;
    }

    static void addDialectRows(const std::function<void(const QString&, app::SqlDialect)>& add) {
        for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql})
            add(test::DialectName(dialect), dialect);
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> configs;
        for (const auto& [serial, model, firmware] :
             {std::tuple{kOld, "MK700", "V1.52 7F"}, std::tuple{kNew, "MK700", "V1.53 80"},
              std::tuple{kHy, "HY20", "V1.53 80"}, std::tuple{kSecond, "MK700", "V1.53 80"},
              std::tuple{kLp, "LP30", "V1.52 7F"}}) {
            auto config = test::simTerminal(serial, sim::Transport::Tcp);
            config.model = QString::fromLatin1(model);
            config.firmware = QString::fromLatin1(firmware);
            configs << config;
        }
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    // 25 users come in blocks of 12, 12 and 1; each becomes a person and a pairing, and each
    // template a file, except on the families whose templates are not moved.
    void backupInBlocks_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<std::uint8_t>("readCommand");
        QTest::addColumn<int>("templateFiles");
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s: 27 bytes", qPrintable(name))
                << dialect << kOld << protocol::Command::ReadUsers27 << 50;
            QTest::addRow("%s: 30 bytes", qPrintable(name))
                << dialect << kNew << protocol::Command::ReadUsers30 << 50;
            QTest::addRow("%s: HY", qPrintable(name))
                << dialect << kHy << protocol::Command::ReadUsers30 << 0;
            QTest::addRow("%s: LP", qPrintable(name))
                << dialect << kLp << protocol::Command::ReadUsers27 << 0;
        });
    }
    void backupInBlocks() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(std::uint32_t, serial);
        QFETCH(std::uint8_t, readCommand);
        QFETCH(int, templateFiles);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        stock(serial, numberedPeople(25), 2);
        UserLoopRig rig(*m_sim, {serial}, *db);
        rig.run(kBackup);

        QCOMPARE(requests(serial, readCommand), (QStringList{"01 0c", "00 0c", "00 01"}));
        const QString label = rig.items[0].label();
        QCOMPARE(rig.view.lines,
                 (QStringList{"备份人员...", "备份人员：" + label, backupLines(label, 25),
                              label + "开始备份人员指纹...", label + "备份人员完成"}));
        QCOMPARE(rig.marks(), QStringList{"1"});
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"), QStringList{"25"});
        QCOMPARE(test::column(*db, "Select count(*) from UserPower where ClientNumber='" +
                                       QString::number(serial) + "'"),
                 QStringList{"25"});
        QCOMPARE(rig.templateFiles().size(), templateFiles);
        QCOMPARE(requests(serial, protocol::Command::ReadTemplate).size(), templateFiles);
        if (templateFiles > 0)
            QCOMPARE(rig.templateFile(25, 2), std::optional(templateOf(25, 2)));
        QCOMPARE(rig.view.eventsStartingWith("status:").last(),
                 QStringLiteral("status:备份人员完成"));
    }

    // A terminal without users is a line and a success; no pairing is touched.
    void backupOfEmptyTerminal() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(store(*db, {numbered(9)}, {kNew}));
        stock(kNew, {}, 0);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        rig.run(kBackup);
        QCOMPARE(rig.view.lines.mid(2), QStringList{rig.items[0].label() + "没有人员"});
        QCOMPARE(rig.marks(), QStringList{"1"});
        QCOMPARE(test::column(*db, "Select ClientNumber from UserPower"),
                 QStringList{QString::number(kNew)});
        QVERIFY(requests(kNew, protocol::Command::ReadUsers30).isEmpty());
    }

    // What a backup keeps of a person already stored: the name always, the card when the
    // terminal has none; a person on two terminals is one person with two pairings.
    void backupMergesKnownPersons_data() {
        TAVREL_DIALECT_COLUMN();
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s", qPrintable(name)) << dialect;
        });
    }
    void backupMergesKnownPersons() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        QVERIFY(test::exec(*db, "Insert into Userinfo(Userid,Name,Cardnum,Pwd,Duty) "
                                "values('20','Stored name','777','9','Clerk')"));
        stock(kNew, kPeople, 0);
        stock(kSecond, {kPeople[1]}, 0);
        UserLoopRig rig(*m_sim, {kNew, kSecond}, *db);
        rig.run(kBackup);
        QCOMPARE(rig.marks(), (QStringList{"1", "1"}));
        QCOMPARE(test::column(*db, "Select Name || '|' || Cardnum || '|' || Pwd || '|' || Duty "
                                   "|| '|' || MgFlag from Userinfo where Userid='20'"),
                 QStringList{"Stored name|777|0000012|Clerk|1"});
        QCOMPARE(test::column(*db, "Select Name || '|' || Cardnum || '|' || Pwd || '|' || "
                                   "Groupid || '|' || UserFlag || '|' || MgFlag from Userinfo "
                                   "where Userid='1'"),
                 QStringList{"张三李四王|1234567|007|3|1|3"});
        QCOMPARE(test::column(*db, "Select ClientNumber || ':' || PowerFlag from UserPower "
                                   "where Userid='20' order by ClientNumber"),
                 (QStringList{"22:1", "24:1"}));
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"), QStringList{"4"});
    }

    // A damaged block is asked for again with mode 0x10 up to three times; a block that
    // brought nothing at all is not, and nothing of the terminal is stored.
    void backupRepeatsDamagedBlocks_data() {
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<bool>("ok");
        sim::FaultPlan plan;
        plan.userReadsBeforeFault = 1;
        plan.badCrcUserReads = 3;
        QTest::newRow("three repeats then whole")
            << plan << QStringList{"01 0c", "00 01", "10 01", "10 01", "10 01"} << true;
        plan.badCrcUserReads = 4;
        QTest::newRow("fourth damage fails")
            << plan << QStringList{"01 0c", "00 01", "10 01", "10 01", "10 01"} << false;
        plan = {};
        plan.userReadsBeforeFault = 1;
        plan.silentUserReads = 1;
        QTest::newRow("silence is not repeated") << plan << QStringList{"01 0c", "00 01"} << false;
    }
    void backupRepeatsDamagedBlocks() {
        QFETCH(sim::FaultPlan, faults);
        QFETCH(QStringList, reads);
        QFETCH(bool, ok);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        stock(kNew, numberedPeople(13), 0);
        m_sim->setFaults(kNew, faults);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        rig.run(kBackup);
        QCOMPARE(requests(kNew, protocol::Command::ReadUsers30), reads);
        QCOMPARE(rig.marks(), QStringList{ok ? "1" : "0"});
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"), QStringList{ok ? "13" : "0"});
        if (!ok)
            QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "备份人员失败");
    }

    // A template that cannot be read or written is a line per template; with `AutoDisconnect`
    // the first one ends the whole command: the rest of the terminal is not merged, the next
    // terminal not visited.
    void autoDisconnectOnTemplates_data() {
        QTest::addColumn<bool>("autoDisconnect");
        // Whether the template files cannot be written (no `Template` folder) rather than the
        // terminal refusing the first two template reads.
        QTest::addColumn<bool>("noFolder");
        QTest::addColumn<QStringList>("failureLines");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<int>("secondTerminalCommands");
        QTest::newRow("goes on") << false << false
                                 << QStringList{"1 备份指纹1失败", "20 备份指纹1失败"} << "5"
                                 << QStringList{"1", "1"} << 4;
        QTest::newRow("AutoDisconnect")
            << true << false << QStringList{"1 备份指纹1失败"} << "1" << QStringList{"1", "0"} << 0;
        QTest::newRow("file, goes on") << false << true
                                       << QStringList{"1 备份指纹1失败", "20 备份指纹1失败",
                                                      "300 备份指纹1失败", "4000 备份指纹1失败"}
                                       << "5" << QStringList{"1", "1"} << 4;
        QTest::newRow("file, AutoDisconnect")
            << true << true << QStringList{"1 备份指纹1失败"} << "1" << QStringList{"1", "0"} << 0;
    }
    void autoDisconnectOnTemplates() {
        QFETCH(bool, autoDisconnect);
        QFETCH(bool, noFolder);
        QFETCH(QStringList, failureLines);
        QFETCH(QString, persons);
        QFETCH(QStringList, marks);
        QFETCH(int, secondTerminalCommands);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        stock(kNew, kPeople, 1);
        stock(kSecond, numberedPeople(2), 0);
        sim::FaultPlan plan;
        plan.refusedTemplateReads = noFolder ? 0 : 2;
        m_sim->setFaults(kNew, plan);
        UserLoopRig rig(*m_sim, {kNew, kSecond}, *db, autoDisconnect);
        if (noFolder)
            QVERIFY(QDir(rig.home.filePath("Template")).removeRecursively());
        rig.run(kBackup);
        QCOMPARE(rig.view.lines.filter("失败"), failureLines);
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"), QStringList{persons});
        QCOMPARE(rig.marks(), marks);
        QCOMPARE(m_sim->state(kSecond)->receivedCommands.size(), secondTerminalCommands);
        QCOMPARE(rig.view.lines.last().endsWith("结束当前操作"), autoDisconnect);
    }

    // The same rule for the commands that send, read or delete for the persons of the
    // database: without `AutoDisconnect` a failure is a line and the command goes on; with it
    // the first failure ends the command and the second terminal is not visited.
    void autoDisconnectEndsTheCommand_data() {
        QTest::addColumn<test::Handler>("handler");
        QTest::addColumn<sim::FaultPlan>("faults");
        QTest::addColumn<QString>("failureLine");
        QTest::addColumn<bool>("autoDisconnect");
        // The first terminal's mark when the command goes on: one that stored nothing of what
        // it was sent failed. A failure that ends the command stops it, which marks it reached
        // when it answered anything before (a silent terminal was not reached).
        QTest::addColumn<QString>("goingOnMark");
        sim::FaultPlan templateWrite;
        templateWrite.refusedTemplateWrites = 1;
        sim::FaultPlan userWrite;
        userWrite.refusedUserWrites = 1;
        sim::FaultPlan templateRead;
        templateRead.refusedTemplateReads = 1;
        sim::FaultPlan silent;
        silent.silent = true;
        const QList<std::tuple<const char*, test::Handler, sim::FaultPlan, QString, QString>> rows{
            {"restore, template", kRestore, templateWrite, "1 恢复指纹 1 失败", "1"},
            {"restore, batch", kRestore, userWrite, " 恢复人员资料失败", "0"},
            {"upload, template", kUpload, templateWrite, "1 上传指纹 1 失败", "1"},
            {"download", kDownload, templateRead, "1 下载指纹1失败", "1"},
            {"delete", kDelete, silent, "1删除失败", "1"}};
        for (const auto& [name, handler, faults, line, mark] : rows) {
            QTest::addRow("%s", name) << handler << faults << line << false << mark;
            QTest::addRow("%s, AutoDisconnect", name)
                << handler << faults << line << true << QString(faults.silent ? "0" : "1");
        }
    }
    void autoDisconnectEndsTheCommand() {
        QFETCH(test::Handler, handler);
        QFETCH(sim::FaultPlan, faults);
        QFETCH(QString, failureLine);
        QFETCH(bool, autoDisconnect);
        QFETCH(QString, goingOnMark);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        const auto people = numberedPeople(2);
        QVERIFY(store(*db, people, {kNew, kSecond}));
        stock(kNew, people, 2);
        stock(kSecond, people, 2);
        m_sim->setFaults(kNew, faults);
        UserLoopRig rig(*m_sim, {kNew, kSecond}, *db, autoDisconnect, {people[0]});
        for (const auto& person : people) {
            for (int slot = 1; slot <= 2; ++slot) {
                const QByteArray bytes = templateOf(person.userid.toUInt(), slot);
                QVERIFY(personnel::WriteTemplateFile(
                    personnel::TemplateFilePath(rig.home.path(), person.userid.toUInt(), slot - 1),
                    bytes.first(personnel::kTemplateHalfSize),
                    bytes.sliced(personnel::kTemplateHalfSize)));
            }
        }
        rig.run(handler);
        QCOMPARE(rig.view.lines.filter(failureLine), QStringList{failureLine});
        QCOMPARE(rig.marks(), (QStringList{goingOnMark, autoDisconnect ? "0" : "1"}));
        QCOMPARE(m_sim->state(kSecond)->receivedCommands.isEmpty(), autoDisconnect);
        QCOMPARE(rig.view.lines.last().endsWith("结束当前操作"), autoDisconnect);
    }

    // Users the program cannot hold are passed over with a line, and a person the database
    // refuses is named with the database's words and stored not at all (the pairing is
    // refused here, so the person's row must go too): the others are stored, the terminal
    // counts as failed, and the command goes on to the next terminal and ends as usual.
    void backupPassesOverWhatCannotBeStored_data() {
        TAVREL_DIALECT_COLUMN();
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s", qPrintable(name)) << dialect;
        });
    }
    void backupPassesOverWhatCannotBeStored() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        const QStringList refuseThree =
            dialect == app::SqlDialect::Sqlite
                ? QStringList{"CREATE TRIGGER RefuseThree BEFORE INSERT ON UserPower "
                              "WHEN NEW.Userid='3' BEGIN SELECT RAISE(ABORT,'no 3 here'); END"}
                : QStringList{"CREATE FUNCTION RefuseThree() RETURNS trigger AS $$ BEGIN "
                              "IF NEW.Userid='3' THEN RAISE EXCEPTION 'no 3 here'; END IF; "
                              "RETURN NEW; END $$ LANGUAGE plpgsql",
                              "CREATE TRIGGER RefuseThree BEFORE INSERT ON UserPower FOR EACH "
                              "ROW EXECUTE FUNCTION RefuseThree()"};
        for (const QString& statement : refuseThree)
            QVERIFY(test::exec(*db, statement));
        stock(kNew, numberedPeople(4), 2);
        // A fifth user whose five number bytes hold more than 32 bits: 0x01 00 00 00 04.
        m_sim->updateState(kNew, [](sim::SimTerminalState& state) {
            sim::SimUser beyond = state.userList.users[3];
            beyond.record[0] = 0x01;
            state.userList.users.append(beyond);
        });
        stock(kSecond, numberedPeople(2), 0);
        UserLoopRig rig(*m_sim, {kNew, kSecond}, *db);
        rig.run(kBackup);

        // The refusal is written once the storage has met it, which may be after the terminal
        // was asked for the users that follow.
        const QStringList numbered = rig.view.lines.filter(QRegularExpression("^\\d+ "));
        QCOMPARE(numbered.size(), 2);
        const QStringList refused = numbered.filter(QRegularExpression("^3 "));
        QVERIFY2(refused.size() == 1 && refused[0].startsWith("3 人员资料无法保存到数据库：") &&
                     refused[0].contains("no 3 here"),
                 qPrintable(numbered.join('\n')));
        QVERIFY2(numbered.contains(QStringLiteral("4294967300 人员编号超过 4294967295，未保存")),
                 qPrintable(numbered.join('\n')));
        QCOMPARE(rig.view.lines.filter("[T22]").last(), rig.items[0].label() + "备份人员失败");
        QCOMPARE(test::column(*db, "Select Userid from Userinfo order by Userid"),
                 (QStringList{"1", "2", "4"}));
        QCOMPARE(test::column(*db, "Select count(*) from UserPower where Userid='3'"),
                 QStringList{"0"});
        // Neither the refused person's templates nor the overlong number's, which would
        // otherwise land in person 4's files. The refused person's templates were read before
        // the refusal was known; the overlong number's are not even asked for.
        QCOMPARE(rig.templateFiles(), (QStringList{"1_0.qorv", "1_1.qorv", "2_0.qorv", "2_1.qorv",
                                                   "4_0.qorv", "4_1.qorv"}));
        QCOMPARE(requests(kNew, protocol::Command::ReadTemplate).size(), 8);
        QCOMPARE(rig.marks(), (QStringList{"0", "1"}));
        // The terminal whose persons were not all stored is counted.
        QCOMPARE(rig.view.eventsStartingWith("status:").last(),
                 QStringLiteral("status:备份人员完成，其中 1 台终端失败（共 2 台）"));
        QCOMPARE(rig.view.events.last(), QStringLiteral("controls:7:1"));
        QVERIFY(!rig.runner.operationRunning());
    }

    // A database that cannot be written at all any more (SQLite: another program holds the
    // write lock beyond the busy time-out; PostgreSQL: the server stops) once two persons are
    // stored ends the terminal's backup at the first person it fails, with one line naming
    // them, instead of a line for every user left, although the terminal was asked for more
    // users meanwhile; the next terminal is still visited, and the template files are those of
    // the persons stored.
    void backupEndsWhenTheDatabaseIsGone_data() {
        TAVREL_DIALECT_COLUMN();
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s", qPrintable(name)) << dialect;
        });
    }
    void backupEndsWhenTheDatabaseIsGone() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        constexpr int kPersons = 6;
        stock(kNew, numberedPeople(kPersons), 1);
        stock(kSecond, {}, 0);
        UserLoopRig rig(*m_sim, {kNew, kSecond}, *db);
        std::unique_ptr<app::DatabaseConnection> lockHolder;
        bool gone = false;
        rig.view.onProgress = [&](int position, int maximum) {
            if (position != 2 || maximum != kPersons)
                return;
            // The first two persons are stored within a batch's time, while no other comes.
            QDeadlineTimer deadline(std::chrono::minutes(1));
            while (test::column(*db, "Select count(*) from Userinfo") != QStringList{"2"} &&
                   !deadline.hasExpired())
                QThread::msleep(10);
            if (dialect == app::SqlDialect::PostgreSql) {
                gone = m_databases.cluster().stopServer();
                return;
            }
            lockHolder = app::OpenDatabase(db->location()).connection;
            while (lockHolder && !gone && !deadline.hasExpired())
                gone = QSqlQuery(lockHolder->database()).exec("BEGIN IMMEDIATE");
        };
        rig.run(kBackup);
        QVERIFY(gone);
        if (dialect == app::SqlDialect::PostgreSql) {
            QVERIFY2(m_databases.cluster().startServer(),
                     qPrintable(m_databases.cluster().failure()));
            db->database().close();
        } else {
            lockHolder.reset();
        }

        const QStringList numbered = rig.view.lines.filter(QRegularExpression("^\\d+ "));
        QCOMPARE(numbered.size(), 1);
        QVERIFY2(numbered[0].startsWith("3 人员资料无法保存到数据库："), qPrintable(numbered[0]));
        QCOMPARE(rig.view.lines.filter("[T22]").last(), rig.items[0].label() + "备份人员失败");
        QCOMPARE(rig.marks(), (QStringList{"0", "1"}));
        QVERIFY(db->database().open());
        QCOMPARE(test::column(*db, "Select Userid from Userinfo order by Userid"),
                 (QStringList{"1", "2"}));
        QCOMPARE(rig.templateFiles(), (QStringList{"1_0.qorv", "2_0.qorv"}));
    }

    // A storage slower than the terminal (every pairing costs the database a while) holds
    // the backup up once a queue of persons waits for it: every person is still stored, in the
    // order the terminal sent them, with both template files complete, and nothing is named.
    void backupWaitsForASlowStorage_data() {
        TAVREL_DIALECT_COLUMN();
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s", qPrintable(name)) << dialect;
        });
    }
    void backupWaitsForASlowStorage() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        const QStringList slowPairings =
            dialect == app::SqlDialect::Sqlite
                ? QStringList{"CREATE TRIGGER SlowPairing BEFORE INSERT ON UserPower BEGIN "
                              "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                              "SELECT x+1 FROM c WHERE x<30000) SELECT x FROM c); END"}
                : QStringList{"CREATE FUNCTION SlowPairing() RETURNS trigger AS $$ BEGIN "
                              "PERFORM pg_sleep(0.003); RETURN NEW; END $$ LANGUAGE plpgsql",
                              "CREATE TRIGGER SlowPairing BEFORE INSERT ON UserPower FOR EACH "
                              "ROW EXECUTE FUNCTION SlowPairing()"};
        for (const QString& statement : slowPairings)
            QVERIFY(test::exec(*db, statement));
        const int persons = 3 * int(personnel::kMostQueuedPersons);
        stock(kNew, numberedPeople(persons), 2);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        rig.run(kBackup);

        QCOMPARE(rig.view.lines.filter(QRegularExpression("^\\d+ ")), QStringList());
        QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "备份人员完成");
        QStringList inOrder;
        for (int n = 1; n <= persons; ++n)
            inOrder << QString::number(n);
        // Rows of a table only ever added to lie in the order they were added.
        const QString rowOrder = dialect == app::SqlDialect::Sqlite ? "rowid" : "ctid";
        QCOMPARE(test::column(*db, "Select Userid from Userinfo order by " + rowOrder), inOrder);
        QCOMPARE(test::column(*db, "Select Userid from UserPower order by " + rowOrder), inOrder);
        QCOMPARE(rig.templateFiles().size(), 2 * persons);
        for (int n = 1; n <= persons; ++n) {
            for (int slot = 1; slot <= 2; ++slot)
                QCOMPARE(rig.templateFile(std::uint32_t(n), slot),
                         std::optional(templateOf(std::uint32_t(n), slot)));
        }
    }

    // A backup cut short, by a stop, by the terminal's link breaking or by a template file
    // that cannot be completed (a folder stands at its name), keeps what it stored whole:
    // every person stored has each template either in a complete file under its final name
    // or named in a failure line, every file belongs to a person stored or to one named as
    // not stored, no partial file is left, and what was merged before a stop or a break is
    // stored.
    void backupCutShortKeepsPersonsAndFilesTogether_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<int>("cut");
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s: stop", qPrintable(name)) << dialect << int(Cut::Stop);
            QTest::addRow("%s: broken link", qPrintable(name)) << dialect << int(Cut::BrokenLink);
            QTest::addRow("%s: blocked file", qPrintable(name)) << dialect << int(Cut::BlockedFile);
        });
    }
    void backupCutShortKeepsPersonsAndFilesTogether() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(int, cut);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        constexpr int kPersons = 8;
        constexpr int kCut = 3;
        stock(kNew, numberedPeople(kPersons), 2);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        if (cut == int(Cut::BlockedFile))
            QVERIFY(QDir(rig.home.path()).mkpath("Template/" + QString::number(kCut) + "_0.qorv"));
        rig.view.onProgress = [&](int position, int maximum) {
            if (position != kCut || maximum != kPersons)
                return;
            if (cut == int(Cut::Stop))
                return rig.runner.stop();
            sim::FaultPlan broken;
            broken.dropConnection = cut == int(Cut::BrokenLink);
            m_sim->setFaults(kNew, broken);
        };
        rig.run(kBackup);

        const QStringList stored = test::column(
            *db, "Select Userid from UserPower where ClientNumber='" + QString::number(kNew) + "'");
        const QStringList notStored =
            rig.view.lines.filter(QRegularExpression("^\\d+ 人员资料无法保存到数据库："));
        if (cut == int(Cut::BlockedFile)) {
            QVERIFY2(notStored.contains(QString::number(kCut) + " 人员资料无法保存到数据库：" +
                                        "指纹模板文件无法写入磁盘"),
                     qPrintable(rig.view.lines.join('\n')));
            QVERIFY(!stored.contains(QString::number(kCut)));
        } else {
            for (int n = 1; n <= kCut; ++n)
                QVERIFY2(stored.contains(QString::number(n)), qPrintable(stored.join(',')));
        }
        if (cut == int(Cut::Stop))
            QCOMPARE(stored.size(), kCut);
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"),
                 QStringList{QString::number(stored.size())});
        for (const QString& userid : stored) {
            for (int slot = 1; slot <= 2; ++slot) {
                const auto file = rig.templateFile(userid.toUInt(), slot);
                if (file)
                    QCOMPARE(*file, templateOf(userid.toUInt(), slot));
                else
                    QVERIFY2(rig.view.lines.contains(
                                 QStringLiteral("%1 备份指纹%2失败").arg(userid).arg(slot)),
                             qPrintable(userid));
            }
        }
        const QStringList files =
            QDir(rig.home.filePath("Template")).entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            QVERIFY2(file.endsWith(".qorv"), qPrintable(file));
            const QString owner = file.section(u'_', 0, 0);
            QVERIFY2(stored.contains(owner) ||
                         !notStored.filter(QRegularExpression("^" + owner + " ")).isEmpty(),
                     qPrintable(file));
        }
        // A terminal whose persons were not all stored counts as failed.
        QCOMPARE(rig.marks(), QStringList{cut == int(Cut::BlockedFile) ? "0" : "1"});
    }

    // A database that cannot be read fails the terminal with a line saying so, before
    // anything is sent to it.
    void sendingWithoutTheDatabase_data() {
        QTest::addColumn<test::Handler>("handler");
        QTest::newRow("restore") << kRestore;
        QTest::newRow("upload") << kUpload;
        QTest::newRow("download") << kDownload;
        QTest::newRow("delete") << kDelete;
    }
    void sendingWithoutTheDatabase() {
        QFETCH(test::Handler, handler);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(store(*db, {numbered(1)}, {kNew}));
        stock(kNew, {numbered(1)}, 1);
        UserLoopRig rig(*m_sim, {kNew}, *db, false, {numbered(1)});
        db->database().close();
        rig.run(handler);
        QVERIFY2(rig.view.lines.last().startsWith(rig.items[0].label() + "无法读取人员资料："),
                 qPrintable(rig.view.lines.last()));
        QCOMPARE(rig.marks(), QStringList{"0"});
        for (const std::uint8_t command :
             {protocol::Command::WriteUsers30, protocol::Command::ReadTemplate,
              protocol::Command::DeleteUser})
            QVERIFY(requests(kNew, command).isEmpty());
    }

    // Backing up a terminal, emptying it and restoring it gives it the same users and
    // templates, byte for byte: passwords keep their leading zeros, the flag bytes and the
    // names come back as they were.
    void restoreAfterBackupGivesTheSameTerminal_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<std::uint32_t>("serial");
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s: 27 bytes", qPrintable(name)) << dialect << kOld;
            QTest::addRow("%s: 30 bytes", qPrintable(name)) << dialect << kNew;
        });
    }
    void restoreAfterBackupGivesTheSameTerminal() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(std::uint32_t, serial);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        stock(serial, kPeople, 2);
        const QList<sim::SimUser> before = usersOn(serial);
        UserLoopRig rig(*m_sim, {serial}, *db);
        rig.run(kBackup);
        QCOMPARE(test::column(*db, "Select Pwd from Userinfo order by Userid"),
                 (QStringList{"007", "0000012", "", "5"}));

        stock(serial, {}, 0);
        rig.run(kRestore);
        QCOMPARE(rig.marks(), QStringList{"1"});
        QCOMPARE(usersOn(serial), before);
        QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "恢复人员完成");
    }

    // 25 paired persons go in batches of 12, 12 and 1; the bar runs to 25 of 31 and then to
    // its end. Templates go with each stored person, never to the families that keep theirs.
    void restoreInBatches_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<int>("templateWrites");
        QTest::newRow("templates") << kNew << 50;
        QTest::newRow("HY") << kHy << 0;
        QTest::newRow("LP") << kLp << 0;
    }
    void restoreInBatches() {
        QFETCH(std::uint32_t, serial);
        QFETCH(int, templateWrites);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        stock(serial, numberedPeople(25), 2);
        UserLoopRig rig(*m_sim, {serial}, *db);
        rig.run(kBackup);
        stock(serial, {}, 0);
        rig.view.events.clear();
        rig.run(kRestore);
        QStringList batchSizes;
        for (const QString& request : requests(
                 serial, personnel::WriteUsersCommand(sim::UserFormatOf(*m_sim->state(serial)))))
            batchSizes << request.left(2);
        QCOMPARE(batchSizes, (QStringList{"0c", "0c", "01"}));
        QCOMPARE(usersOn(serial).size(), 25);
        QCOMPARE(requests(serial, protocol::Command::WriteTemplate).size(), templateWrites);
        const QStringList progress = rig.view.eventsStartingWith("progress:");
        QVERIFY(progress.contains("progress:25/31"));
        QCOMPARE(progress.last(), QStringLiteral("progress:31/31"));
        QVERIFY(rig.view.events.contains("status:恢复人员资料..."));
        QVERIFY(rig.view.events.contains("status:" + rig.items[0].label() + "恢复人员完成"));
    }

    // What the terminal refuses, and what cannot be put in a record at all: a refused batch
    // is one line and no templates; a person refused in a batch is named in brackets and the
    // others get their templates; a person who cannot be encoded is named with the reason
    // and never sent, the others are.
    void restoreRefusals_data() {
        QTest::addColumn<std::vector<PersonToSend>>("people");
        QTest::addColumn<QList<std::uint64_t>>("refusedNumbers");
        QTest::addColumn<int>("refusedBatches");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("onTerminal");
        QTest::addColumn<int>("templateWrites");
        // A terminal that stored nothing it was sent failed, after its result line.
        QTest::addColumn<QString>("mark");
        const std::vector<PersonToSend> three = numberedPeople(3);
        QTest::newRow("mask 0x0005")
            << three << QList<std::uint64_t>{2} << 0 << QStringList{" 恢复人员资料失败(2)"}
            << QStringList{"1", "3"} << 4 << "1";
        QTest::newRow("batch refused")
            << three << QList<std::uint64_t>{} << 1 << QStringList{" 恢复人员资料失败"}
            << QStringList{} << 0 << "0";
        std::vector<PersonToSend> unencodable = three;
        unencodable[0].password = QStringLiteral("12a");
        unencodable[1].card = QStringLiteral("16777216");
        unencodable.push_back(numbered(4));
        unencodable.back().userid = QStringLiteral("4294967296");
        unencodable.push_back(numbered(5));
        unencodable.back().password = QStringLiteral("1048576");
        QTest::newRow("cannot be encoded")
            << unencodable << QList<std::uint64_t>{} << 0
            << QStringList{" 恢复人员资料失败(1) 密码不全是数字，未发送",
                           " 恢复人员资料失败(2) 卡号超出终端可存的范围，未发送",
                           " 恢复人员资料失败(4294967296) 人员编号超过 4294967295，未发送",
                           " 恢复人员资料失败(5) 密码数值不小于 1048576，未发送"}
            << QStringList{"3"} << 2 << "1";
    }
    void restoreRefusals() {
        QFETCH(std::vector<PersonToSend>, people);
        QFETCH(QList<std::uint64_t>, refusedNumbers);
        QFETCH(int, refusedBatches);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, onTerminal);
        QFETCH(int, templateWrites);
        QFETCH(QString, mark);
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(store(*db, people, {kOld}));
        UserLoopRig rig(*m_sim, {kOld}, *db);
        // Every person has both template files.
        for (int n = 1; n <= 5; ++n) {
            for (int slot = 1; slot <= 2; ++slot) {
                const QByteArray bytes = templateOf(std::uint32_t(n), slot);
                QVERIFY(personnel::WriteTemplateFile(
                    personnel::TemplateFilePath(rig.home.path(), std::uint32_t(n), slot - 1),
                    bytes.first(personnel::kTemplateHalfSize),
                    bytes.sliced(personnel::kTemplateHalfSize)));
            }
        }
        stock(kOld, {}, 0);
        m_sim->updateState(kOld, [&](sim::SimTerminalState& state) {
            state.userList.refusedNumbers = refusedNumbers;
        });
        sim::FaultPlan plan;
        plan.refusedUserWrites = refusedBatches;
        m_sim->setFaults(kOld, plan);
        rig.run(kRestore);

        QCOMPARE(rig.view.lines.filter("恢复人员资料失败"), lines);
        QStringList numbers;
        for (const sim::SimUser& user : usersOn(kOld))
            numbers << QString::number(user.number());
        QCOMPARE(numbers, onTerminal);
        QCOMPARE(requests(kOld, protocol::Command::WriteTemplate).size(), templateWrites);
        QCOMPARE(rig.marks(), QStringList{mark});
        QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "恢复人员完成");
    }

    // A stop while a batch is being collected ends the restore without sending it; the
    // terminal is not marked unreached for it.
    void stopLeavesHalfABatchUnsent() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(store(*db, numberedPeople(20), {kNew}));
        stock(kNew, {}, 0);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        rig.view.onProgress = [&](int position, int maximum) {
            if (position == 7 && maximum == 26)
                rig.runner.stop();
        };
        rig.run(kRestore);
        QVERIFY(requests(kNew, protocol::Command::WriteUsers30).isEmpty());
        QCOMPARE(rig.marks(), QStringList{"1"});
        QCOMPARE(rig.view.lines.last(), QStringLiteral("结束当前操作"));
    }

    void restoreWithNobodyPaired() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        QVERIFY(store(*db, {numbered(1)}, {kSecond}));
        stock(kNew, {}, 0);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        rig.run(kRestore);
        QCOMPARE(rig.view.lines.mid(2),
                 QStringList{rig.items[0].label() + " 数据库中没有该机器的人员，无法恢复！"});
        QCOMPARE(rig.marks(), QStringList{"1"});
        QVERIFY(requests(kNew, protocol::Command::WriteUsers30).isEmpty());
    }

    // Of five selected persons, the two not paired with the terminal are passed over: one
    // batch of three, the bar advancing once per selected person; the families that keep
    // their templates get none.
    void uploadSelected_data() {
        TAVREL_DIALECT_COLUMN();
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<int>("templateWrites");
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s: templates", qPrintable(name)) << dialect << kNew << 6;
            QTest::addRow("%s: HY", qPrintable(name)) << dialect << kHy << 0;
        });
    }
    void uploadSelected() {
        QFETCH(app::SqlDialect, dialect);
        QFETCH(std::uint32_t, serial);
        QFETCH(int, templateWrites);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        const auto people = numberedPeople(5);
        QVERIFY(store(*db, {people[0], people[2], people[4]}, {serial}));
        QVERIFY(store(*db, {people[1], people[3]}, {kSecond}));
        stock(serial, people, 2);
        UserLoopRig rig(*m_sim, {serial}, *db, false, people);
        // The template files the upload sends are those a download brings, which asks for
        // both slots of each paired person whatever the family.
        rig.run(kDownload);
        QCOMPARE(requests(serial, protocol::Command::ReadTemplate).size(), 6);
        stock(serial, {}, 0);
        rig.view.events.clear();
        rig.run(kUpload);
        QCOMPARE(
            requests(serial, personnel::WriteUsersCommand(sim::UserFormatOf(*m_sim->state(serial))))
                .size(),
            1);
        QStringList numbers;
        for (const sim::SimUser& user : usersOn(serial))
            numbers << QString::number(user.number());
        QCOMPARE(numbers, (QStringList{"1", "3", "5"}));
        QCOMPARE(requests(serial, protocol::Command::WriteTemplate).size(), templateWrites);
        QCOMPARE(
            rig.view.eventsStartingWith("progress:"),
            (QStringList{"progress:0/0", "progress:0/11", "progress:1/11", "progress:2/11",
                         "progress:3/11", "progress:4/11", "progress:5/11", "progress:11/11"}));
        QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "上传人员和指纹完成");
    }

    // A template the terminal does not hold leaves no file and is no failure; a refused one
    // is a line and the download goes on. Persons not paired with the terminal are not asked
    // for.
    void downloadSelectedTemplates() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        const auto people = numberedPeople(3);
        QVERIFY(store(*db, {people[0], people[1]}, {kNew}));
        QVERIFY(store(*db, {people[2]}, {kSecond}));
        stock(kNew, {people[0]}, 2);
        m_sim->updateState(kNew, [&](sim::SimTerminalState& state) {
            state.userList.users.append(
                sim::SimUser{std::get<QByteArray>(
                                 personnel::EncodeUserRecord(UserFormat::UserRecord30, people[1])),
                             {}});
        });
        sim::FaultPlan plan;
        plan.refusedTemplateReads = 1;
        m_sim->setFaults(kNew, plan);
        UserLoopRig rig(*m_sim, {kNew}, *db, false, people);
        rig.run(kDownload);
        QCOMPARE(requests(kNew, protocol::Command::ReadTemplate),
                 (QStringList{"00 00 00 00 01 01", "00 00 00 00 01 02", "00 00 00 00 02 01",
                              "00 00 00 00 02 02"}));
        QCOMPARE(rig.templateFiles(), QStringList{"1_1.qorv"});
        QCOMPARE(rig.view.lines.mid(2),
                 (QStringList{"1 下载指纹1失败", rig.items[0].label() + "下载指纹完成"}));
        QCOMPARE(rig.marks(), QStringList{"1"});
    }

    // Deletion removes the user on the terminal and the pairing with it, also when the
    // terminal answers with a status other than 0 (a user it did not hold); the person's row,
    // other pairings and template files stay.
    void deleteSelectedUsers_data() {
        TAVREL_DIALECT_COLUMN();
        addDialectRows([](const QString& name, app::SqlDialect dialect) {
            QTest::addRow("%s", qPrintable(name)) << dialect;
        });
    }
    void deleteSelectedUsers() {
        QFETCH(app::SqlDialect, dialect);
        TAVREL_REQUIRE_DIALECT(m_databases, dialect);
        auto db = test::openPrepared(m_databases, dialect);
        QVERIFY(db);
        const auto people = numberedPeople(3);
        QVERIFY(store(*db, {people[0]}, {kNew, kSecond}));
        QVERIFY(store(*db, {people[1], people[2]}, {kNew}));
        stock(kNew, {people[0], people[1]}, 1);
        UserLoopRig rig(*m_sim, {kNew}, *db, false, {people[0], people[2]});
        rig.run(kDownload);
        rig.run(kDelete);
        QCOMPARE(requests(kNew, protocol::Command::DeleteUser),
                 (QStringList{"00 00 00 00 01 ff", "00 00 00 00 03 ff"}));
        QCOMPARE(usersOn(kNew).size(), 1);
        QCOMPARE(usersOn(kNew)[0].number(), std::uint64_t(2));
        QCOMPARE(test::column(*db, "Select Userid || ':' || ClientNumber from UserPower order by "
                                   "Userid, ClientNumber"),
                 (QStringList{"1:24", "2:22"}));
        QCOMPARE(test::column(*db, "Select count(*) from Userinfo"), QStringList{"3"});
        QCOMPARE(rig.templateFiles(), QStringList{"1_0.qorv"});
        QCOMPARE(rig.view.lines.last(), rig.items[0].label() + "从设备删除人员完成");
    }

    // The commands on selected persons refuse to start without any.
    void selectedPersonsAreNeeded() {
        auto db = test::openPrepared(m_databases, app::SqlDialect::Sqlite);
        QVERIFY(db);
        UserLoopRig rig(*m_sim, {kNew}, *db);
        const engine::UserHandlers& handlers = rig.users.handlers;
        for (const auto* handler : {&handlers.upload(), &handlers.download(), &handlers.remove()})
            QVERIFY(!rig.users.prepare(*handler, rig.view));
        QCOMPARE(rig.view.events, QStringList(3, QStringLiteral("notice:尚未选择人员！")));
        QVERIFY(rig.users.prepare(handlers.backup(), rig.view));
        QVERIFY(rig.users.prepare(handlers.restore(), rig.view));
        QCOMPARE(rig.view.events.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestUserLoops)
#include "test_user_loops.moc"
