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
#include "protocol/CommandCodes.h"

#include <QtTest>

using namespace tavrel;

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
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[SYSCONTROL]\r\nDelayTime=10\r\nCOM_RespTimeout=1\r\n" + database +
                       "[SerialPorts]\r\nCOM3=" + endpoints[1].address.toLatin1() + "\r\n");
        settings.close();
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
