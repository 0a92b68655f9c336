// The terminal settings commands of tavrel-cli as real processes against simulated terminals
// over TCP and on a COM port: each write read back with its show or list command (or from
// the terminal's state where the terminal offers no read), out-of-range values refused with
// nothing sent, and the model check of the extended functions.
#include "../link/LinkFixture.h"
#include "CliProcess.h"
#include "Simulator.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"
#include "protocol/CommandCodes.h"
#include "settings/MachineInfoFile.h"
#include "settings/SettingsStorage.h"

#include <QtTest>
#include <csignal>

using namespace tavrel;

namespace {

// Serial number of the first simulated terminal. Tests reach the simulator by serial (state,
// setFaults) and the CLI by the terminal number given to `terminal add`, so both must stay paired
// as initTestCase registers them.
constexpr std::uint32_t kTcp = 701;   // terminal 1
// Its pseudo-terminal endpoint is written into the settings file as COM3, and the CLI reaches it
// through `--com 3`.
constexpr std::uint32_t kCom = 702;   // terminal 2, on COM3
// Given the model "SIM" in initTestCase. extendedFunctionsOnOtherModels expects the CLI to refuse
// bell, door zone and messages commands for it, and the final test moves it to a new address.
constexpr std::uint32_t kPlain = 703; // terminal 3, a model without bell, door and messages

} // namespace

// The slots share one simulator and one program folder and run in declaration order. Later slots
// depend on earlier ones: params rows build on each other, zone 3 saved in bellAndDoor is reused
// for terminal 3, and newAddressOverTcpIsRegistered must stay last.
class TestCliSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Program folder passed as --home to every CLI run. It holds the settings file written in
    // initTestCase and whatever the CLI stores there.
    QTemporaryDir m_home;

    struct Result {
        int exitCode = -1;
        QStringList lines; // standard output, time stamps removed
        QString err;
    };

    // Each call starts a separate tavrel-cli process. Only the program folder and the simulator's
    // terminal state carry over from one call to the next.
    Result run(const QStringList& arguments) {
        const test::CliResult result = test::RunCliIn(m_home.path(), arguments);
        return {result.exitCode, result.lines(), result.err};
    }

    // The requests are cumulative over the whole test case, not per slot. That is why tests record
    // a count before running a command and compare against it afterwards.
    QList<protocol::Request> received(std::uint32_t serial) const {
        return m_sim->state(serial)->receivedCommands;
    }
    // Counts the requests to one terminal that carry the given command byte. Tests use it to show
    // that a refused or interrupted command sent nothing of that kind.
    qsizetype receivedCount(std::uint32_t serial, std::uint8_t command) const {
        const auto requests = received(serial);
        return std::count_if(
            requests.begin(), requests.end(),
            [command](const protocol::Request& r) { return r.command == command; });
    }

    // Builds the exact output expected from `params show`, one "key=value" line per key.
    // values.value(i) yields an empty string past the list's end or for an empty entry, so an
    // empty first value gives "password=".
    static QStringList parameterLines(const QStringList& values) {
        // The order must match the CLI's output order, because params compares the whole list at
        // once. It must also match the order of the values columns in params_data.
        static const QStringList keys{
            "password",        "sleep",        "volume",       "date-format",  "time-format",
            "precision",       "wiegand-mode", "wiegand-area", "workcode",     "realtime",
            "template-update", "bell",         "lock-delay",   "record-alarm", "repeat-interval"};
        QStringList lines;
        for (qsizetype i = 0; i < keys.size(); ++i)
            lines << keys[i] + u'=' + values.value(i);
        return lines;
    }

private slots:
    // Runs once before every other slot. It starts three simulated terminals, points COM3 at the
    // second one's pseudo-terminal, registers the terminals as numbers 1 to 3, and adds person 123
    // for the messages tests.
    void initTestCase() {
        auto plain = test::simTerminal(kPlain, sim::Transport::Tcp);
        // The refusal line checked in extendedFunctionsOnOtherModels ends with this model string.
        plain.model = QStringLiteral("SIM");
        m_sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{test::simTerminal(kTcp, sim::Transport::Tcp),
                                       test::simTerminal(kCom, sim::Transport::Pty), plain});
        QString error;
        // A failure here ends the whole test case, since every slot needs the simulator.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Indexed in the order the configs were given: 0 is terminal 1 over TCP, 1 is the
        // pseudo-terminal, 2 is terminal 3 over TCP.
        const auto endpoints = m_sim->endpoints();
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Written before the first CLI run, so `terminal add --com 3` already finds the port
        // mapping. The file uses CRLF line ends throughout.
        settings.write("[SYSCONTROL]\r\nDelayTime=10\r\nCOM_RespTimeout=1\r\n"
                       "[SerialPorts]\r\nCOM3=" +
                       endpoints[1].address.toLatin1() + "\r\n");
        settings.close();
        // Each entry is the number, serial and name passed to `terminal add`. The names Gate, Bus
        // and Plain reappear in every "number[name]" result line.
        const QList<QStringList> terminals{
            {"--number", "1", "--serial", QString::number(kTcp), "--name", "Gate", "--tcp",
             endpoints[0].address},
            {"--number", "2", "--serial", QString::number(kCom), "--name", "Bus", "--com", "3"},
            {"--number", "3", "--serial", QString::number(kPlain), "--name", "Plain", "--tcp",
             endpoints[2].address}};
        for (const QStringList& terminal : terminals) {
            const Result added = run(QStringList{"terminal", "add"} + terminal);
            QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        }
        // Person 123 is the recipient of the private message in messages(). Number 999 is left
        // unregistered for the "unknown person" refusal.
        const Result person = run({"person", "add", "--id", "123", "--name", "Ada"});
        QVERIFY2(person.exitCode == 0, qPrintable(person.err));
    }

    // Each row writes, then reads terminal `shown` back; the rows build on each other, as a
    // terminal keeps what it was sent.
    void params_data() {
        // Arguments that follow "params set --yes". An empty terminal list means the option is
        // sent to every registered terminal.
        QTest::addColumn<QStringList>("arguments");
        // Number of the terminal read back with `params show`.
        QTest::addColumn<QString>("shown");
        // Expected values in parameterLines key order. An empty string means the show line has
        // nothing after "=".
        QTest::addColumn<QStringList>("values");
        // Each value given here is read back unchanged. The password, for example, keeps its
        // leading zero as "0123".
        QTest::newRow("every option over TCP")
            << QStringList{"--terminal",     "1",    "--password",        "0123",
                           "--sleep",        "30",   "--volume",          "2",
                           "--date-format",  "2",    "--time-format",     "1",
                           "--precision",    "2",    "--wiegand-mode",    "2",
                           "--wiegand-area", "17",   "--workcode",        "1",
                           "--realtime",     "1",    "--template-update", "0",
                           "--bell",         "1",    "--lock-delay",      "9",
                           "--record-alarm", "4321", "--repeat-interval", "12"}
            << "1" << QStringList{"0123", "30", "2", "2", "1", "2",    "2", "17",
                                  "1",    "1",  "0", "1", "9", "4321", "12"};
        // Terminal 2 has not been written before, so apart from volume 4 these are the simulator's
        // own values.
        QTest::newRow("one option over COM keeps the terminal's other values")
            << QStringList{"--terminal", "2", "--volume", "4"} << "2"
            << QStringList{"",  "0", "4", "0", "0", "1",    "0", "0",
                           "0", "0", "1", "0", "5", "1000", "5"};
        // The empty Wiegand area of the defaults is no value: the terminal keeps its own.
        QTest::newRow("defaults") << QStringList{"--terminal", "1", "--defaults"} << "1"
                                  << QStringList{"",  "10", "3", "0", "0", "1",    "1", "17",
                                                 "0", "0",  "1", "0", "5", "1000", "0"};
        // An option given with --defaults overrides the default. Lock delay reads 15 here, not the
        // default 5 seen in the previous row.
        QTest::newRow("defaults with an option")
            << QStringList{"--terminal", "2", "--defaults", "--lock-delay", "15"} << "2"
            << QStringList{"",  "10", "3", "0", "0",  "1",    "1", "0",
                           "0", "0",  "1", "0", "15", "1000", "0"};
        // No terminal named: every terminal keeps its own values but for the option, not the
        // values last written (terminal 2's lock delay of 15 above).
        QTest::newRow("no terminal named keeps each terminal's own values")
            << QStringList{"--sleep", "77"} << "1"
            << QStringList{"",  "77", "3", "0", "0", "1",    "1", "17",
                           "0", "0",  "1", "0", "5", "1000", "0"};
    }
    // Writes with --yes and then reads back through a new process. The show values therefore come
    // from the terminal, not from anything the set process kept.
    void params() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, shown);
        QFETCH(QStringList, values);
        const Result set = run(QStringList{"params", "set", "--yes"} + arguments);
        QVERIFY2(set.exitCode == 0, qPrintable(set.err + set.lines.join(u'\n')));
        // Only terminals 1 and 2 are ever shown, so the name is chosen from those two. In the row
        // without a terminal, only terminal 1's success line is checked.
        QVERIFY2(set.lines.contains(QStringLiteral("%1[%2]设置考勤机参数成功")
                                        .arg(shown, shown == "1" ? "Gate" : "Bus")),
                 qPrintable(set.lines.join(u'\n')));
        const Result show = run({"params", "show", "--terminal", shown});
        QVERIFY2(show.exitCode == 0, qPrintable(show.err));
        QCOMPARE(show.lines, parameterLines(values));
    }

    // Writes terminal 2's network settings over the COM port, then reads them back in the same
    // order as given.
    void network() {
        const Result set = run({"network", "set", "--terminal", "2", "--ip", "10.0.0.7",
                                "--gateway", "10.0.0.1", "--mask", "255.0.0.0"});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.lines, QStringList{"2[Bus]设置网络参数成功"});
        const Result show = run({"network", "show", "--terminal", "2"});
        QVERIFY2(show.exitCode == 0, qPrintable(show.err));
        QCOMPARE(show.lines.mid(0, 3),
                 (QStringList{"ip=10.0.0.7", "gateway=10.0.0.1", "mask=255.0.0.0"}));
        // The MAC address is the terminal's own and is not written, so only the key is checked.
        QVERIFY(show.lines.value(3).startsWith(QStringLiteral("mac=")));
        // On a COM port the registry keeps the port: the terminal is still reached there.
        QCOMPARE(run({"network", "show", "--terminal", "2"}).exitCode, 0);
    }

    // Writes status names straight into the program's database without the CLI, so the next
    // `status-list set` sends them. The database is found the way the program finds it: from the
    // folder, its settings, and the DBConnection entry.
    void storeStatusNames(const QStringList& names) {
        const QString folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(settings::StoreStatusNames(*opened.connection, names).table);
    }

    // Names are sent in stored order and read back as status0 onward. With three names, "Break"
    // comes back as status2 on both terminals.
    void statusList() {
        storeStatusNames({"In", "Out", "Break"});
        const Result set =
            run({"status-list", "set", "--terminal", "1", "--terminal", "2", "--yes"});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.lines, (QStringList{"设置终端状态列表...", "1[Gate]设置终端状态列表成功",
                                         "2[Bus]设置终端状态列表成功"}));
        for (const QString terminal : {"1", "2"}) {
            const Result show = run({"status-list", "show", "--terminal", terminal});
            QVERIFY2(show.exitCode == 0, qPrintable(show.err));
            QCOMPARE(show.lines, (QStringList{"status0=In", "status1=Out", "status2=Break"}));
        }
    }

    // Slot 1's time is given without a leading zero and is stored as "07:30", as the schedule
    // check that follows shows.
    void bellAndDoor() {
        QCOMPARE(run({"bell", "set", "--terminal", "1", "--slot", "1", "--time", "7:30", "--days",
                      "62", "--yes"})
                     .exitCode,
                 0);
        QCOMPARE(run({"bell", "set", "--terminal", "1", "--slot", "2", "--time", "12:05", "--days",
                      "65", "--yes"})
                     .exitCode,
                 0);
        // The settings file keeps the schedule as the list the schedule dialog edits.
        const settings::MachineInfoFile file(settings::MachineInfoPath(m_home.path()));
        // The settings file lists only the slots in use, in slot order, with times padded to two
        // digits.
        QCOMPARE(file.readBellSchedule().entries,
                 (std::vector<settings::BellEntry>{{"07:30", 62}, {"12:05", 65}}));
        // Emptying a slot deletes its time, as the dialog does: the later one moves up.
        QCOMPARE(
            run({"bell", "set", "--terminal", "1", "--slot", "1", "--clear", "--yes"}).exitCode, 0);
        // On the terminal, clearing slot 1 moves slot 2's entry into slot 1 and leaves slot 2 as
        // "00:00" with days 0.
        const auto bells = m_sim->state(kTcp)->settings.bells;
        QCOMPARE(bells[0], (settings::BellEntry{"12:05", 65}));
        QCOMPARE(bells[1], (settings::BellEntry{"00:00", 0}));
        QCOMPARE(file.readBellSchedule().entries,
                 (std::vector<settings::BellEntry>{{"12:05", 65}}));

        // Days not given keep what was written to the zone before; at first there is nothing
        // to keep, so every day is given.
        QCOMPARE(run({"door-zone",  "set",
                      "--terminal", "1",
                      "--zone",     "3",
                      "--day",      "mon=08:00-18:30",
                      "--day",      "7=9:15-12:00",
                      "--day",      "tue=0:00-0:00",
                      "--day",      "wed=00:00-00:00",
                      "--day",      "thu=00:00-00:00",
                      "--day",      "fri=00:00-00:00",
                      "--day",      "sat=00:00-00:00",
                      "--yes"})
                     .exitCode,
                 0);
        // Only Tuesday is given, and with a capital letter. Monday and the day given as 7 must
        // survive from the first write.
        const Result zone = run({"door-zone", "set", "--terminal", "1", "--zone", "3", "--day",
                                 "Tue=07:00-08:00", "--yes"});
        QCOMPARE(zone.exitCode, 0);
        QCOMPARE(zone.lines, (QStringList{"设置开门时间段...", "1[Gate]设置开门时间段成功"}));
        // Index 0 is Monday (mon), index 1 is Tuesday (Tue, from the second write), and index 6 is
        // the day given numerically as 7.
        settings::DoorTimeZone expected{.zone = 3, .days = {}};
        expected.days[0] = {QTime(8, 0), QTime(18, 30)};
        expected.days[1] = {QTime(7, 0), QTime(8, 0)};
        expected.days[6] = {QTime(9, 15), QTime(12, 0)};
        QCOMPARE(m_sim->state(kTcp)->settings.doorZones.at(3), expected);

        // Three zones are given for a group of four. The stored group fills the missing fourth
        // with 0, and the given 0 in the middle stays in place.
        QCOMPARE(run({"door-group", "set", "--terminal", "1", "--group", "4", "--zones", "3,0,7",
                      "--yes"})
                     .exitCode,
                 0);
        QCOMPARE(m_sim->state(kTcp)->settings.doorGroups.at(4),
                 (settings::DoorGroup{.group = 4, .zones = {3, 0, 7, 0}}));

        // What the terminals were sent is what the dialogs show next time.
        QCOMPARE(file.readDoorTimeZone(3), expected);
        // The file keeps the group as the four zones that the terminal holds.
        QCOMPARE(file.readDoorGroup(4).zones, (std::array<int, 4>{3, 0, 7, 0}));
    }

    // The command column is the protocol command each CLI call would send. The test asserts that
    // the plain model never received it.
    void extendedFunctionsOnOtherModels_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::uint8_t>("command");
        QTest::newRow("bell") << QStringList{"bell",   "set",   "--terminal", "3",  "--slot", "1",
                                             "--time", "08:00", "--days",     "62", "--yes"}
                              << protocol::Command::WriteBellTime;
        // Zone 3 was saved above, so one day is enough.
        QTest::newRow("door zone")
            << QStringList{"door-zone", "set",   "--terminal",      "3",    "--zone",
                           "3",         "--day", "mon=08:00-09:00", "--yes"}
            << protocol::Command::WriteDoorTimeZone;
        // Listing messages would start by reading the message index, so that is the command
        // checked.
        QTest::newRow("messages") << QStringList{"messages", "list", "--terminal", "3"}
                                  << protocol::Command::ReadMessageIndex;
    }
    // Each call must fail with exit status 1 and print the terminal's "no such function" line with
    // its model.
    void extendedFunctionsOnOtherModels() {
        QFETCH(QStringList, arguments);
        QFETCH(std::uint8_t, command);
        const Result result = run(arguments);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.lines.contains(QStringLiteral("3[Plain]该机型无此功能SIM")),
                 qPrintable(result.lines.join(u'\n')));
        QCOMPARE(receivedCount(kPlain, command), 0);
    }

    // All of terminal 2's messages are deleted first, so the three added below take slots 0, 1 and
    // 2 in the order they are added.
    void messages() {
        QCOMPARE(run({"messages", "delete", "--terminal", "2", "--all", "--yes"}).exitCode, 0);
        const Result publicMessage =
            run({"messages", "add", "--terminal", "2", "--from", "2024-03-05", "--to", "2024-03-31",
                 "--text", "Hello all"});
        QVERIFY2(publicMessage.exitCode == 0, qPrintable(publicMessage.err));
        QCOMPARE(publicMessage.lines, QStringList{"2[Bus]增加消息成功"});
        QCOMPARE(run({"messages", "add", "--terminal", "2", "--person", "123", "--from",
                      "2025-01-01", "--to", "2025-12-31", "--text", "Hi Ada"})
                     .exitCode,
                 0);
        QCOMPARE(run({"messages", "add", "--terminal", "2", "--from", "2026-01-01", "--to",
                      "2026-01-02", "--text", "Third"})
                     .exitCode,
                 0);
        // One line per message: tab-separated key=value fields. A public message has person 0 and
        // an empty name and department. The private one carries Ada's name and the department
        // stored for person 123.
        const QString first = "slot=0\tkind=公共消息\tperson=0\tname=\tdepartment=\tfrom=2024-03-05"
                              "\tto=2024-03-31\ttext=Hello all";
        const QString second = "slot=1\tkind=私人消息\tperson=123\tname=Ada\tdepartment=总公司\t"
                               "from=2025-01-01\tto=2025-12-31\ttext=Hi Ada";
        const QString third = "slot=2\tkind=公共消息\tperson=0\tname=\tdepartment=\t"
                              "from=2026-01-01\tto=2026-01-02\ttext=Third";
        Result list = run({"messages", "list", "--terminal", "2"});
        QVERIFY2(list.exitCode == 0, qPrintable(list.err));
        QCOMPARE(list.lines, (QStringList{"2[Bus]读取消息索引完成", first, second, third}));

        // Slots 0 and 2 are removed. The remaining message still reads slot=1 afterwards, so slots
        // are not renumbered.
        QCOMPARE(
            run({"messages", "delete", "--terminal", "2", "--slot", "0", "--slot", "2", "--yes"})
                .exitCode,
            0);
        list = run({"messages", "list", "--terminal", "2"});
        QCOMPARE(list.lines, (QStringList{"2[Bus]读取消息索引完成", second}));

        // Without --yes nothing is deleted.
        QCOMPARE(run({"messages", "delete", "--terminal", "2", "--all"}).exitCode, 2);
        // The confirmation message goes to standard error, not to the listed lines.
        const Result all = run({"messages", "delete", "--terminal", "2", "--all", "--yes"});
        QCOMPARE(all.exitCode, 0);
        QVERIFY2(all.err.contains(QStringLiteral("删除消息完成！")), qPrintable(all.err));
        const auto requests = received(kCom);
        // The last request terminal 2 received must be a DeleteMessage whose data is exactly the
        // one byte compared below.
        QCOMPARE(requests.last().command, protocol::Command::DeleteMessage);
        QCOMPARE(requests.last().data, QByteArray(1, char(0xFF)));
        list = run({"messages", "list", "--terminal", "2"});
        QCOMPARE(list.lines, QStringList{"2[Bus]读取消息索引完成"});
    }

    // A terminal that refuses the write: its failure line, exit status 1.
    void refusedWrites_data() {
        // The terminal's CLI arguments, passed whole. Each row targets terminal 1 or 2 so that the
        // refusal can be set on that terminal alone.
        QTest::addColumn<QStringList>("arguments");
        // Serial of the simulated terminal that is told to refuse.
        QTest::addColumn<std::uint32_t>("serial");
        // The one command that terminal refuses; its other requests are answered normally.
        QTest::addColumn<std::uint8_t>("command");
        // Failure line expected on standard output. It is empty for message delete, whose failure
        // is checked through the notice only.
        QTest::addColumn<QString>("line");
        // Part of standard error. An empty string is contained in any text, so an empty notice
        // checks nothing.
        QTest::addColumn<QString>("notice");
        QTest::newRow("parameters")
            << QStringList{"params", "set", "--terminal", "1", "--volume", "1", "--yes"} << kTcp
            << protocol::Command::WriteParameterBlock2 << "1[Gate]设置考勤机参数失败"
            << "";
        QTest::newRow("network") << QStringList{"network", "set",    "--terminal",
                                                "2",       "--mask", "255.255.0.0"}
                                 << kCom << protocol::Command::WriteNetworkParameters
                                 << "2[Bus]设置网络参数失败"
                                 << "设置网络参数失败！";
        QTest::newRow("bell") << QStringList{"bell",   "set",   "--terminal", "1", "--slot", "2",
                                             "--time", "10:00", "--days",     "1", "--yes"}
                              << kTcp << protocol::Command::WriteBellTime
                              << "1[Gate]设置打铃时间失败"
                              << "";
        QTest::newRow("door group")
            << QStringList{"door-group", "set",     "--terminal", "2",    "--group",
                           "2",          "--zones", "1",          "--yes"}
            << kCom << protocol::Command::WriteGroup << "2[Bus]设置组失败"
            << "";
        QTest::newRow("status list")
            << QStringList{"status-list", "set", "--terminal", "1", "--yes"} << kTcp
            << protocol::Command::WriteStatusList << "1[Gate]设置终端状态列表失败"
            << "";
        QTest::newRow("message add")
            << QStringList{"messages",   "add",  "--terminal", "1",      "--from",
                           "2024-01-01", "--to", "2024-01-02", "--text", "x"}
            << kTcp << protocol::Command::AddMessage << "1[Gate]增加消息失败"
            << "";
        QTest::newRow("message delete")
            << QStringList{"messages", "delete", "--terminal", "1", "--all", "--yes"} << kTcp
            << protocol::Command::DeleteMessage << ""
            << "删除消息失败！";
    }
    // The fault is cleared right after the run and before any check. A failing QCOMPARE returns
    // from the slot early and would otherwise leave the fault set for later slots.
    void refusedWrites() {
        QFETCH(QStringList, arguments);
        QFETCH(std::uint32_t, serial);
        QFETCH(std::uint8_t, command);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        sim::FaultPlan refuse;
        refuse.refusedCommand = command;
        QVERIFY(m_sim->setFaults(serial, refuse));
        const Result result = run(arguments);
        QVERIFY(m_sim->setFaults(serial, {}));
        QCOMPARE(result.exitCode, 1);
        if (!line.isEmpty())
            QVERIFY2(result.lines.contains(line), qPrintable(result.lines.join(u'\n')));
        QVERIFY2(result.err.contains(notice), qPrintable(result.err));
    }

    // Ctrl-C while the first terminal is being written ends the wait for its answer; the
    // second is not begun.
    void interruptStopsBetweenTerminals() {
        // The 800 ms delay keeps the CLI waiting for terminal 1's answer long enough for the
        // signal to arrive during that wait.
        sim::FaultPlan slow;
        slow.delayMs = 800;
        QVERIFY(m_sim->setFaults(kTcp, slow));
        // Counts are taken first because received() accumulates requests from earlier slots.
        const qsizetype writtenBefore = receivedCount(kTcp, protocol::Command::WriteStatusList);
        const qsizetype secondBefore = receivedCount(kCom, protocol::Command::WriteStatusList);
        // The process is started directly rather than through RunCliIn, because its process ID is
        // needed while it still runs.
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVREL_CLI_PATH),
                      {"--home", m_home.path(), "status-list", "set", "--terminal", "1",
                       "--terminal", "2", "--yes"});
        // Once terminal 1 has received the status-list write, the CLI is inside the wait that
        // SIGINT must end. This check polls for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            receivedCount(kTcp, protocol::Command::WriteStatusList) > writtenBefore, 10000);
        ::kill(pid_t(process.processId()), SIGINT);
        // The CLI must end on its own after SIGINT, well before terminal 1's delayed answer would
        // matter.
        QVERIFY(process.waitForFinished(30000));
        QVERIFY(m_sim->setFaults(kTcp, {}));
        // Exit status 1, as for a terminal that failed, not the 2 used for refused arguments.
        QCOMPARE(process.exitCode(), 1);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("结束当前操作")), qPrintable(out));
        // Terminal 2 got no status-list write, so the CLI stopped before starting the second
        // terminal.
        QCOMPARE(receivedCount(kCom, protocol::Command::WriteStatusList), secondBefore);
    }

    // Refused before the terminal is even asked: nothing reaches it.
    void refusals_data() {
        // Each row targets terminal 1 because refusals only counts terminal 1's requests.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // Common prefix for the parameter rows. Each appends one option set one step past its
        // accepted range.
        const QStringList params{"params", "set", "--terminal", "1", "--yes"};
        // Seven digits, one more than the 999999 maximum.
        QTest::newRow("password") << params + QStringList{"--password", "1234567"}
                                  << "通讯密码(0-999999)";
        QTest::newRow("password digits")
            << params + QStringList{"--password", "12a"} << "通讯密码(0-999999)";
        // 251, one above the 250-minute maximum. The volume, lock delay, Wiegand area and record
        // alarm rows below likewise sit one step past 5, 15, 254 and 5000.
        QTest::newRow("sleep") << params + QStringList{"--sleep", "251"} << "休眠时间(0-250 分钟)";
        QTest::newRow("volume") << params + QStringList{"--volume", "6"} << "音量(0-5)";
        QTest::newRow("date format")
            << params + QStringList{"--date-format", "3"} << "日期显示格式";
        QTest::newRow("record alarm")
            << params + QStringList{"--record-alarm", "5001"} << "记录报警阈值(0-5000)";
        QTest::newRow("repeat interval")
            << params + QStringList{"--repeat-interval", "251"} << "重复考勤的时间间隔(0-250 分钟)";
        QTest::newRow("wiegand area")
            << params + QStringList{"--wiegand-area", "255"} << "固定韦根区号(0-254)";
        QTest::newRow("lock delay")
            << params + QStringList{"--lock-delay", "16"} << "锁控延时(0-15 秒)";
        QTest::newRow("negative volume") << params + QStringList{"--volume", "-1"} << "音量(0-5)";
        // The last octet is 300, above 255.
        QTest::newRow("ip") << QStringList{"network", "set",  "--terminal",
                                           "1",       "--ip", "192.168.1.300"}
                            << "输入的IP不合法！";
        // An all-ones mask is refused even though each octet is in range.
        QTest::newRow("mask") << QStringList{"network", "set",    "--terminal",
                                             "1",       "--mask", "255.255.255.255"}
                              << "输入的子网掩码不合法！";
        // Times run up to 23:59, so 24:00 is refused.
        QTest::newRow("bell time")
            << QStringList{"bell",   "set",   "--terminal", "1",  "--slot", "1",
                           "--time", "24:00", "--days",     "62", "--yes"}
            << "--time";
        // 128 is the first value the days check refuses. Bell rows elsewhere accept 1, 62 and 65.
        QTest::newRow("bell days")
            << QStringList{"bell",   "set",   "--terminal", "1",   "--slot", "1",
                           "--time", "08:00", "--days",     "128", "--yes"}
            << "--days";
        // Slot 31 is refused even with --clear, before anything is sent.
        QTest::newRow("bell slot")
            << QStringList{"bell", "set", "--terminal", "1", "--slot", "31", "--clear", "--yes"}
            << "--slot";
        // As with bell times, 24:00 is refused as the end of a door period.
        QTest::newRow("door time")
            << QStringList{"door-zone", "set",   "--terminal",      "1",    "--zone",
                           "1",         "--day", "mon=08:00-24:00", "--yes"}
            << "--day";
        // Zone 33 is refused here, and in "group zones" a listed zone of 33 is refused too, while
        // zone 3 is accepted elsewhere.
        QTest::newRow("door zone")
            << QStringList{"door-zone", "set",   "--terminal",      "1",    "--zone",
                           "33",        "--day", "mon=08:00-09:00", "--yes"}
            << "--zone";
        QTest::newRow("group zones")
            << QStringList{"door-group", "set",     "--terminal", "1",    "--group",
                           "2",          "--zones", "1,33",       "--yes"}
            << "--zones";
        // Group 1 is refused, while groups 2 and 4 are accepted elsewhere in this test case.
        QTest::newRow("group") << QStringList{"door-group", "set",     "--terminal",
                                              "1",          "--group", "1",
                                              "--zones",    "1",       "--yes"}
                               << "--group";
        // A start date in 1999 is outside the years the message accepts.
        QTest::newRow("message year")
            << QStringList{"messages",   "add",  "--terminal", "1",      "--from",
                           "1999-12-31", "--to", "2024-01-01", "--text", "x"}
            << "2000 to 2099";
        // Person 999 was never added, so the check against the stored persons fails.
        QTest::newRow("unknown person")
            << QStringList{"messages", "add",        "--terminal", "1",          "--person", "999",
                           "--from",   "2024-01-01", "--to",       "2024-01-02", "--text",   "x"}
            << "输入的人员编号不存在，请检查！";
        // Slot 50 is out of range for a message delete.
        QTest::newRow("message slot")
            << QStringList{"messages", "delete", "--terminal", "1", "--slot", "50", "--yes"}
            << "--slot";
        // 48 bytes fit: 48 letters, or 24 Chinese characters of two bytes each.
        const QStringList message{"messages", "add",        "--terminal", "1",
                                  "--from",   "2024-01-01", "--to",       "2024-01-02"};
        // 49 letters make 49 bytes, one more than the 48 that fit.
        QTest::newRow("message of 49 bytes")
            << message + QStringList{"--text", QString(49, u'x')} << "49 bytes";
        // 25 two-byte characters make 50 bytes; the reason names the byte count, not the character
        // count.
        QTest::newRow("message of 25 Chinese characters")
            << message + QStringList{"--text", QString(25, QChar(0x6D88))} << "50 bytes";
        // The reason quotes the character that cannot be encoded.
        QTest::newRow("message character GBK lacks")
            << message + QStringList{"--text", QStringLiteral("Hi \U0001F600")} << "\U0001F600";
        // --clear and --days cannot be combined, even though --days alone is a valid value here.
        QTest::newRow("bell clear with days")
            << QStringList{"bell", "set",     "--terminal", "1", "--slot",
                           "1",    "--clear", "--days",     "5", "--yes"}
            << "give exactly one";
        // --days without --time is refused.
        QTest::newRow("bell days alone")
            << QStringList{"bell", "set", "--terminal", "1", "--slot", "1", "--days", "62", "--yes"}
            << "--time and --days go together";
    }
    // Every row must end with exit status 2 and its reason on standard error, with no new request
    // reaching terminal 1.
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const qsizetype before = received(kTcp).size();
        const Result result = run(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QCOMPARE(received(kTcp).size(), before);
    }

    // Status names the terminal cannot hold whole are refused before anything is sent, naming
    // the status; a name of exactly 10 bytes goes.
    void statusNamesThatDoNotFit_data() {
        // Names stored in the database before the write, in status order.
        QTest::addColumn<QStringList>("names");
        // The status named in the refusal, or the character that cannot be encoded.
        QTest::addColumn<QString>("reason");
        // "Lunch break" is 11 bytes, one over 10, and third in the list, so the refusal names
        // status2.
        QTest::newRow("11 bytes") << QStringList{"In", "Out", "Lunch break"} << "status2";
        // Six two-byte characters make 12 bytes, so the first status, status0, is refused.
        QTest::newRow("6 Chinese characters")
            << QStringList{QString(6, QChar(0x7B7E))} << "status0";
        QTest::newRow("character GBK lacks")
            << QStringList{"In", QStringLiteral("Out\U0001F600")} << "\U0001F600";
    }
    // The fitting names are stored again before any check, so a failing check cannot leave unfit
    // names behind for later slots. The final write shows the terminal still accepts a status list
    // once the names fit.
    void statusNamesThatDoNotFit() {
        QFETCH(QStringList, names);
        QFETCH(QString, reason);
        storeStatusNames(names);
        const qsizetype before = received(kTcp).size();
        const Result result = run({"status-list", "set", "--terminal", "1", "--yes"});
        storeStatusNames({"In", "Out", "Break"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QCOMPARE(received(kTcp).size(), before);
        const Result fits = run({"status-list", "set", "--terminal", "1", "--yes"});
        QCOMPARE(fits.exitCode, 0);
    }

    // A text that could not be read is no empty message: the list says so and fails.
    void messagesWhoseTextsCannotBeRead() {
        // Terminal 2 was emptied at the end of messages(), so this message takes slot 0.
        QCOMPARE(run({"messages", "add", "--terminal", "2", "--from", "2024-03-05", "--to",
                      "2024-03-31", "--text", "Kept"})
                     .exitCode,
                 0);
        // Only reading a message's content is refused. The index read still succeeds, so the list
        // reaches slot 0 and fails there.
        sim::FaultPlan refuse;
        refuse.refusedCommand = protocol::Command::ReadMessage;
        QVERIFY(m_sim->setFaults(kCom, refuse));
        const Result list = run({"messages", "list", "--terminal", "2"});
        QVERIFY(m_sim->setFaults(kCom, {}));
        QCOMPARE(list.exitCode, 1);
        QVERIFY2(list.lines.contains(QStringLiteral("2[Bus]读取消息内容失败：序号 0")),
                 qPrintable(list.lines.join(u'\n')));
        // With the fault cleared, the same list succeeds. The message was therefore still stored,
        // and the earlier failure was not an empty text.
        const Result again = run({"messages", "list", "--terminal", "2"});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.lines.last().endsWith(QStringLiteral("\ttext=Kept")),
                 qPrintable(again.lines.join(u'\n')));
        // Leaves terminal 2 without messages again.
        QCOMPARE(run({"messages", "delete", "--terminal", "2", "--all", "--yes"}).exitCode, 0);
    }

    // The usage --help prints is the one the README gives.
    void bellUsageAgreesWithReadme() {
        // TAVREL_README_PATH is a path built into the test.
        QFile readme(QStringLiteral(TAVREL_README_PATH));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // Keeps every README line that contains the bell set usage. The line must appear exactly
        // once so the comparison is unambiguous.
        const QStringList documented =
            QString::fromUtf8(readme.readAll())
                .split(u'\n')
                .filter(QStringLiteral("tavrel-cli [--home DIR] bell set "));
        QCOMPARE(documented.size(), 1);
        const test::CliResult help = test::RunCliIn(m_home.path(), {"bell", "set", "--help"});
        QCOMPARE(help.exitCode, 0);
        // Only the first line of --help is compared. It is the README line, trimmed of surrounding
        // spaces, with "usage: " in front.
        QCOMPARE(help.out.split(u'\n').first(),
                 QStringLiteral("usage: ") + documented.first().trimmed());
    }

    // The first terminal named cannot be reached: it fails, and the next one keeps its own
    // values but for the option.
    void parametersOfAnUnreachableTerminal() {
        // Terminal 4 points at a local port that closedPort returns, so connecting to it fails.
        // Serial 9 belongs to no simulated terminal.
        const Result added =
            run({"terminal", "add", "--number", "4", "--serial", "9", "--name", "Ghost", "--tcp",
                 QStringLiteral("127.0.0.1:%1").arg(test::closedPort())});
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // Terminal 1's values before the write. Only sleep may differ afterwards.
        const Result before = run({"params", "show", "--terminal", "1"});
        QCOMPARE(before.exitCode, 0);
        // The unreachable terminal is named first, so the test shows that its failure does not
        // stop the write to terminal 1.
        const Result set =
            run({"params", "set", "--terminal", "4", "--terminal", "1", "--sleep", "44", "--yes"});
        // One failing terminal is enough for exit status 1, even though terminal 1 succeeded.
        QCOMPARE(set.exitCode, 1);
        QVERIFY2(set.lines.contains(QStringLiteral("1[Gate]设置考勤机参数成功")),
                 qPrintable(set.lines.join(u'\n')));
        // Index 1 is the sleep line in parameterLines order. Every other line must equal what
        // terminal 1 held before.
        QStringList expected = before.lines;
        expected.replace(1, QStringLiteral("sleep=44"));
        QCOMPARE(run({"params", "show", "--terminal", "1"}).lines, expected);
    }

    // Over TCP the registry takes the new address, so the next connection goes there; last,
    // as terminal 3 is no longer reached at its old address afterwards.
    // The address typed with leading zeros is registered as the terminal was sent it: the
    // resolver would read "010" as octal.
    void newAddressOverTcpIsRegistered() {
        // Each part of the address is read as a decimal number: "010" becomes 10 and "003" becomes
        // 3.
        const Result set = run({"network", "set", "--terminal", "3", "--ip", "010.1.2.003"});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.lines, QStringList{"3[Plain]设置网络参数成功"});
        // The first four bytes of the network block the terminal stored are the address's four
        // parts, read as decimal.
        QCOMPARE(m_sim->state(kPlain)->settings.network.first(4), QByteArray::fromHex("0a010203"));
        const Result list = run({"terminal", "list"});
        // The registry's row for terminal 3, found by its name.
        const QStringList plain = list.lines.filter(QStringLiteral("Plain"));
        QCOMPARE(plain.size(), 1);
        // Field 3 of the row is the registered address: the decimal parts without leading zeros,
        // the same address the terminal was sent.
        QCOMPARE(plain[0].section(u'\t', 3, 3), QStringLiteral("10.1.2.3"));
    }
};

// Builds a main that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestCliSettings)
#include "test_cli_settings.moc"
