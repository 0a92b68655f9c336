// The personnel commands of tavrel-cli as real processes against simulated terminals over TCP
// and on a COM port, registered with the CLI itself: backup, restore, upload, template
// download and deletion end to end, and their usage errors.
#include "../cli/CliProcess.h"
#include "../link/LinkFixture.h"
#include "PostgresCluster.h"
#include "SimUsers.h"
#include "Simulator.h"
#include "personnel/TemplateFile.h"
#include "personnel/UserRecord.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/CommandCodes.h"

#include <QStringEncoder>
#include <QtTest>

using namespace tavrel;

Q_DECLARE_METATYPE(tavrel::sim::FaultPlan)

namespace {

constexpr std::uint32_t kTcp = 501;    // terminal 1, 30-byte users
constexpr std::uint32_t kSerial = 502; // terminal 2, 27-byte users on COM3

} // namespace

// The whole session runs once on the default SQLite file and once on a PostgreSQL database
// named in the settings file.
class TestCliUsers : public QObject {
    Q_OBJECT

public:
    explicit TestCliUsers(app::SqlDialect dialect) : m_dialect(dialect) {}

private:
    app::SqlDialect m_dialect;
    test::TestDatabases m_databases;
    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;
    QByteArray m_settings; // the settings file as the session starts

    struct Result {
        int exitCode = -1;
        QStringList lines; // standard output, time stamps removed where there are any
        QString err;
    };

    Result run(const QStringList& arguments) {
        const test::CliResult result = test::RunCliIn(m_home.path(), arguments);
        return {result.exitCode, result.lines(), result.err};
    }

    QList<sim::SimUser> usersOn(std::uint32_t serial) const {
        return m_sim->state(serial)->userList.users;
    }
    // The settings of the session, with a failed transfer ending the whole command or not.
    bool writeSettings(bool autoDisconnect) {
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        return settings.open(QIODevice::WriteOnly) &&
               settings.write(m_settings.replace("AutoDisconnect=1\r\n", "")
                                  .replace("[SYSCONTROL]\r\n",
                                           autoDisconnect ? "[SYSCONTROL]\r\nAutoDisconnect=1\r\n"
                                                          : "[SYSCONTROL]\r\n")) > 0;
    }
    // Both terminals hold generated users again, which a backup has put into the database.
    void backUpFreshUsers() {
        for (const std::uint32_t serial : {kTcp, kSerial}) {
            m_sim->setFaults(serial, {});
            m_sim->updateState(serial, [serial](sim::SimTerminalState& state) {
                state.userList.users.clear();
                sim::GenerateUsers(state, {serial == kTcp ? 3 : 2, serial == kTcp ? 2 : 1, 100});
                state.receivedCommands.clear();
            });
        }
        QCOMPARE(run({"users", "backup", "--yes"}).exitCode, 0);
    }
    // Puts the user on terminal 1 as the record's bytes say, replacing one of the same number.
    void holdOnTcp(const QByteArray& record) {
        m_sim->updateState(kTcp, [&record](sim::SimTerminalState& state) {
            auto& users = state.userList.users;
            users.removeIf([&](const sim::SimUser& user) {
                return user.number() == personnel::DecodePersonnelNumber(record);
            });
            users.append(sim::SimUser{record, {}});
            state.userList.kept = true;
        });
    }
    void forgetUsers(std::uint32_t serial) {
        m_sim->updateState(serial, [](sim::SimTerminalState& state) {
            state.userList.users.clear();
            state.userList.kept = true;
        });
    }

private slots:
    void initTestCase() {
        auto tcp = test::simTerminal(kTcp, sim::Transport::Tcp);
        tcp.firmware = QStringLiteral("V1.53 80");
        tcp.users = {3, 2, 100};
        auto serial = test::simTerminal(kSerial, sim::Transport::Pty);
        serial.firmware = QStringLiteral("V1.52 7F");
        serial.users = {2, 1, 100};
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{tcp, serial});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        const auto endpoints = m_sim->endpoints();
        QByteArray database;
        if (m_dialect == app::SqlDialect::PostgreSql) {
            TAVREL_REQUIRE_DIALECT(m_databases, m_dialect);
            const QString connection = m_databases.emptyConnectionString(m_dialect, &error);
            QVERIFY2(!connection.isEmpty(), qPrintable(error));
            database = "DBConnection=" + connection.toUtf8() + "\r\n";
        }
        m_settings = "[SYSCONTROL]\r\nDelayTime=10\r\nCOM_RespTimeout=1\r\n" + database +
                     "[SerialPorts]\r\nCOM3=" + endpoints[1].address.toLatin1() + "\r\n";
        QVERIFY(writeSettings(false));
        QCOMPARE(run({"terminal", "add", "--number", "1", "--serial", QString::number(kTcp),
                      "--name", "Gate", "--tcp", endpoints[0].address})
                     .exitCode,
                 0);
        QCOMPARE(run({"terminal", "add", "--number", "2", "--serial", QString::number(kSerial),
                      "--name", "Bus", "--com", "3"})
                     .exitCode,
                 0);
    }

    // The PostgreSQL session really runs there: no SQLite file appears beside the settings.
    void cleanupTestCase() {
        if (m_dialect == app::SqlDialect::PostgreSql)
            QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("Viz2003.db"))));
    }

    // Backup of both terminals, then a restore into the emptied terminals gives them the
    // same users and templates.
    void backupThenRestore() {
        const auto before = std::pair{usersOn(kTcp), usersOn(kSerial)};
        const Result backup = run({"users", "backup", "--yes"});
        QCOMPARE(backup.exitCode, 0);
        QCOMPARE(backup.lines, (QStringList{"备份人员...", "备份人员：1[Gate]",
                                            "1[Gate]备份人员资料完成，记录总数：3 ，读取成功：3 ",
                                            "1[Gate]开始备份人员指纹...", "1[Gate]备份人员完成",
                                            "备份人员：2[Bus]",
                                            "2[Bus]备份人员资料完成，记录总数：2 ，读取成功：2 ",
                                            "2[Bus]开始备份人员指纹...", "2[Bus]备份人员完成"}));
        QCOMPARE(
            QDir(m_home.filePath("Template")).entryList(QDir::Files, QDir::Name),
            (QStringList{"1_0.qorv", "1_1.qorv", "2_0.qorv", "2_1.qorv", "3_0.qorv", "3_1.qorv"}));

        forgetUsers(kTcp);
        forgetUsers(kSerial);
        const Result restore = run({"users", "restore", "--yes"});
        QCOMPARE(restore.exitCode, 0);
        QCOMPARE(restore.lines.filter("恢复人员完成"),
                 (QStringList{"1[Gate]恢复人员完成", "2[Bus]恢复人员完成"}));
        // Both slots of user 1 travel back to the serial terminal, which held only slot 1:
        // the backup of the TCP terminal brought slot 2 as well.
        QList<sim::SimUser> serialUsers = before.second;
        serialUsers[0].templates[1] = before.first[0].templates[1];
        serialUsers[1].templates[1] = before.first[1].templates[1];
        QCOMPARE(usersOn(kTcp), before.first);
        QCOMPARE(usersOn(kSerial), serialUsers);
    }

    // Upload, template download and deletion act on the named persons where they are paired.
    void namedPersons() {
        QCOMPARE(run({"users", "backup", "--yes"}).exitCode, 0);
        forgetUsers(kTcp);
        const Result upload =
            run({"users", "upload", "--person", "3", "--person", "2", "--terminal", "1", "--yes"});
        QCOMPARE(upload.exitCode, 0);
        QCOMPARE(upload.lines.last(), QStringLiteral("1[Gate]上传人员和指纹完成"));
        QCOMPARE(usersOn(kTcp).size(), 2);
        QCOMPARE(usersOn(kTcp)[0].number(), std::uint64_t(3));
        QCOMPARE(usersOn(kTcp)[0].templates[0], sim::GeneratedTemplate(3, 0));

        QFile::remove(personnel::TemplateFilePath(m_home.path(), 2, 0));
        const Result download =
            run({"users", "download-templates", "--person", "2", "--terminal", "1", "--yes"});
        QCOMPARE(download.exitCode, 0);
        QCOMPARE(personnel::ReadTemplateFile(personnel::TemplateFilePath(m_home.path(), 2, 0)),
                 std::optional(sim::GeneratedTemplate(2, 0)));

        const Result remove = run({"users", "delete", "--person", "3", "--yes"});
        QCOMPARE(remove.exitCode, 0);
        QCOMPARE(remove.lines.filter("从设备删除人员完成"),
                 (QStringList{"1[Gate]从设备删除人员完成", "2[Bus]从设备删除人员完成"}));
        QCOMPARE(usersOn(kTcp).size(), 1);
        QCOMPARE(usersOn(kTcp)[0].number(), std::uint64_t(2));
        // Person 3 was on the TCP terminal only: nothing to delete on the bus.
        QCOMPARE(usersOn(kSerial).size(), 2);
    }

    // A dry run of the restore reads terminal 1 and says per person what the restore would
    // do, writing nothing to the terminal and asking nothing.
    void restoreDryRun() {
        m_sim->updateState(kTcp, [](sim::SimTerminalState& state) {
            state.userList.users.clear();
            sim::GenerateUsers(state, {3, 2, 100});
        });
        QCOMPARE(run({"users", "backup", "--terminal", "1", "--yes"}).exitCode, 0);
        m_sim->updateState(kTcp, [](sim::SimTerminalState& state) {
            const auto format = sim::UserFormatOf(state);
            auto& users = state.userList.users;
            const auto held = *personnel::DecodeUserRecord(format, users[1].record);
            const personnel::PersonToSend changed{QString::number(held.Ucode),
                                                  held.Upwd,
                                                  QStringLiteral("4242"),
                                                  held.Uname,
                                                  std::uint8_t(held.Ugroup),
                                                  std::uint8_t(held.Uattmode),
                                                  held.UAuth};
            users[1].record = std::get<QByteArray>(personnel::EncodeUserRecord(format, changed));
            users.removeAt(2);
            const personnel::PersonToSend stranger{
                QStringLiteral("99"), {}, {}, QStringLiteral("X"), 0, 0, 1};
            sim::SimUser unknown;
            unknown.record = std::get<QByteArray>(personnel::EncodeUserRecord(format, stranger));
            users.append(unknown);
            state.receivedCommands.clear();
        });
        const auto before = usersOn(kTcp);

        const Result preview = run({"users", "restore", "--dry-run", "--terminal", "1"});
        QCOMPARE(preview.exitCode, 0);
        const QStringList expected{"1\t1\tleave\t", "1\t2\tchange\tcard", "1\t3\tadd\t",
                                   "1\t99\tunknown\t"};
        QCOMPARE(preview.lines.filter(QStringLiteral("\t")), expected);
        QCOMPARE(usersOn(kTcp), before);
        const auto state = m_sim->state(kTcp); // the log lives as long as this copy
        for (const auto& request : state->receivedCommands)
            QVERIFY2(request.command != protocol::Command::WriteUsers30 &&
                         request.command != protocol::Command::WriteUsers27 &&
                         request.command != protocol::Command::WriteTemplate &&
                         request.command != protocol::Command::DeleteUser,
                     qPrintable(QString::number(request.command, 16)));
    }

    // The dry run reads a person's template files as the restore does: a file the restore
    // skips is named as unreadable, not announced as a fingerprint it would send. The name is
    // compared as the bytes the restore sends: a name a terminal holds cut inside a character
    // is rewritten, so it is a change.
    void restoreDryRunComparesWhatIsSent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("heldName"); // the name bytes on the terminal; null: as sent
        QTest::addColumn<QByteArray>("file");     // fingerprint 1's file; null: none
        QTest::addColumn<QString>("expected");    // the person's line after the numbers

        const QByteArray good = personnel::EncodeTemplateFile(
            sim::GeneratedTemplate(60, 0).first(personnel::kTemplateHalfSize),
            sim::GeneratedTemplate(60, 0).sliced(personnel::kTemplateHalfSize));
        QByteArray wrongSum = good;
        // The first packet's data start at byte 8; a byte there that needs no escaping, changed
        // into another that needs none, leaves the length and breaks the sum.
        qsizetype at = 8;
        while (quint8(wrongSum[at]) >= 0xC0)
            ++at;
        wrongSum[at] = char(quint8(wrongSum[at]) ^ 0x01);
        const QString ann = QStringLiteral("Ann");
        QTest::newRow("no template file") << ann << QByteArray() << QByteArray() << "leave\t";
        QTest::newRow("a readable template file")
            << ann << QByteArray() << good << "change\tfingerprint1";
        QTest::newRow("a file shorter than 360 bytes")
            << ann << QByteArray() << good.first(359) << "leave\tfingerprint1-unreadable";
        QTest::newRow("a file whose sum is wrong")
            << ann << QByteArray() << wrongSum << "leave\tfingerprint1-unreadable";
        // Eleven bytes: the restore sends the first nine, the whole characters.
        const QString cut = QStringLiteral("A张三李四王");
        QTest::newRow("a name held cut inside a character")
            << cut << QByteArray(QStringEncoder("GBK").encode(cut)).first(personnel::kUserNameSize)
            << QByteArray() << "change\tname";
        QTest::newRow("a name held as the restore sends it")
            << cut << QByteArray() << QByteArray() << "leave\t";
    }
    void restoreDryRunComparesWhatIsSent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, heldName);
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        const bool stored = !run({"person", "list", "--id", "60"}).lines.isEmpty();
        const Result entered =
            stored ? run({"person", "change", "--id", "60", "--name", name})
                   : run({"person", "add", "--id", "60", "--name", name, "--terminal", "1"});
        QVERIFY2(entered.exitCode == 0, qPrintable(entered.err));
        const personnel::PersonToSend sent{QStringLiteral("60"), {}, {}, name, 1, 0, 1};
        QByteArray record = std::get<QByteArray>(
            personnel::EncodeUserRecord(personnel::UserFormat::UserRecord30, sent));
        if (!heldName.isNull())
            record.replace(12, personnel::kUserNameSize,
                           heldName.leftJustified(personnel::kUserNameSize, '\0'));
        holdOnTcp(record);
        const QString path = personnel::TemplateFilePath(m_home.path(), 60, 0);
        QFile::remove(path);
        if (!file.isNull()) {
            QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Template")));
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
        }
        const Result preview = run({"users", "restore", "--dry-run", "--terminal", "1"});
        QVERIFY2(preview.exitCode == 0, qPrintable(preview.err));
        QCOMPARE(preview.lines.filter(QRegularExpression(QStringLiteral("^1\t60\t"))),
                 QStringList{"1\t60\t" + expected});
    }

    // A failed transfer that ends the whole command (`AutoDisconnect`) is a failed command:
    // the users after it were not moved and the second terminal was never asked.
    void autoDisconnectEndsInFailure_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<sim::FaultPlan>("faults"); // of terminal 1
        QTest::addColumn<QString>("failureLine");
        sim::FaultPlan templateRead;
        templateRead.refusedTemplateReads = 1;
        sim::FaultPlan userWrite;
        userWrite.refusedUserWrites = 1;
        sim::FaultPlan templateWrite;
        templateWrite.refusedTemplateWrites = 1;
        QTest::newRow("backup after a failed template")
            << QStringList{"users", "backup", "--yes"} << templateRead << "1 备份指纹1失败";
        QTest::newRow("restore after a refused batch")
            << QStringList{"users", "restore", "--yes"} << userWrite << " 恢复人员资料失败";
        QTest::newRow("upload after a refused template")
            << QStringList{"users", "upload", "--person", "1", "--yes"} << templateWrite
            << "1 上传指纹 1 失败";
        QTest::newRow("template download after a failed template")
            << QStringList{"users", "download-templates", "--person", "1", "--yes"} << templateRead
            << "1 下载指纹1失败";
    }
    void autoDisconnectEndsInFailure() {
        QFETCH(QStringList, arguments);
        QFETCH(sim::FaultPlan, faults);
        QFETCH(QString, failureLine);
        backUpFreshUsers();
        QVERIFY(writeSettings(true));
        for (const std::uint32_t serial : {kTcp, kSerial})
            m_sim->updateState(
                serial, [](sim::SimTerminalState& state) { state.receivedCommands.clear(); });
        m_sim->setFaults(kTcp, faults);
        const Result result = run(arguments);
        m_sim->setFaults(kTcp, {});
        QVERIFY(writeSettings(false));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.lines.filter(failureLine), QStringList{failureLine});
        QVERIFY(result.lines.last().endsWith(QStringLiteral("结束当前操作")));
        QVERIFY(m_sim->state(kSerial)->receivedCommands.isEmpty());
    }

    // A name with characters the terminals' code page cannot hold is sent as the terminal
    // can hold it, and a line names the person and what the terminal holds instead.
    void nameTheTerminalCannotHold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("upload") << QStringList{"users",      "upload", "--person", "70",
                                               "--terminal", "1",      "--yes"};
        QTest::newRow("restore") << QStringList{"users", "restore", "--terminal", "1", "--yes"};
    }
    void nameTheTerminalCannotHold() {
        QFETCH(QStringList, arguments);
        const QString name = QStringLiteral("Nguyễn😀");
        if (run({"person", "list", "--id", "70"}).lines.isEmpty())
            QCOMPARE(
                run({"person", "add", "--id", "70", "--name", name, "--terminal", "1"}).exitCode,
                0);
        forgetUsers(kTcp);
        const Result result = run(arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const QStringList lines = result.lines.filter(QStringLiteral("70 ") + name);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].endsWith(QStringLiteral("Nguy?n?")), qPrintable(lines[0]));
        const auto held =
            std::find_if(usersOn(kTcp).cbegin(), usersOn(kTcp).cend(),
                         [](const sim::SimUser& user) { return user.number() == 70; });
        QVERIFY(held != usersOn(kTcp).cend());
        QCOMPARE(
            personnel::DecodeUserRecord(personnel::UserFormat::UserRecord30, held->record)->Uname,
            QStringLiteral("Nguy?n?"));
    }

    // Persons a backup brought keep the values the terminal had, even those the program would
    // not take from an entry; a change checks only the values it changes.
    void changeChecksOnlyWhatChanges_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // a part of standard error
        const auto change = [](const char* id, const char* option, const char* value) {
            return QStringList{"person", "change", "--id", id, option, value};
        };
        QTest::newRow("a nine-digit number, phone")
            << change("123456789", "--phone", "555") << 0 << "";
        QTest::newRow("a card another person holds, phone")
            << change("61", "--phone", "555") << 0 << "";
        QTest::newRow("group 20, name") << change("61", "--name", "Kim") << 0 << "";
        QTest::newRow("the same card given again") << change("61", "--card", "77") << 0 << "";
        QTest::newRow("the other person's card in another spelling")
            << change("61", "--card", "0077") << 1 << "输入的卡号已经存在，请重新输入！";
        QTest::newRow("a group out of range") << change("61", "--group", "17") << 2 << "组号";
    }
    void changeChecksOnlyWhatChanges() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const auto format = personnel::UserFormat::UserRecord30;
        for (const personnel::PersonToSend& user :
             {personnel::PersonToSend{QStringLiteral("123456789"),
                                      {},
                                      QStringLiteral("77"),
                                      QStringLiteral("Nine"),
                                      1,
                                      0,
                                      1},
              personnel::PersonToSend{
                  QStringLiteral("61"), {}, QStringLiteral("77"), QStringLiteral("Grp"), 20, 0, 1}})
            holdOnTcp(std::get<QByteArray>(personnel::EncodeUserRecord(format, user)));
        QCOMPARE(run({"users", "backup", "--terminal", "1", "--yes"}).exitCode, 0);
        const Result result = run(arguments);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no person") << QStringList{"users", "delete", "--yes"} << "--person";
        QTest::newRow("unknown person")
            << QStringList{"users", "upload", "--person", "77", "--yes"} << "person 77";
        QTest::newRow("unknown terminal")
            << QStringList{"users", "backup", "--terminal", "9", "--yes"} << "terminal 9";
        QTest::newRow("unknown sub-command") << QStringList{"users", "copy", "--yes"} << "copy";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Result result = run(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(result.lines.isEmpty());
    }

    // Without --yes and without a terminal to ask on, nothing is sent.
    void refusedWithoutConfirmation() {
        forgetUsers(kTcp);
        const Result result = run({"users", "restore", "--terminal", "1"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(usersOn(kTcp).isEmpty());
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (const auto dialect : {app::SqlDialect::Sqlite, app::SqlDialect::PostgreSql}) {
        TestCliUsers test(dialect);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "test_cli_users.moc"
