// The settings commands of tavrel-cli as real processes against a fleet of simulated terminals
// that each hold settings of their own, with no settings file in the program folder: a change
// of some settings leaves every terminal the rest of its own, a terminal that cannot be read is
// sent nothing, and the settings file and the terminals hold the same bell schedule after every
// command that succeeded.
#include "../link/LinkFixture.h"
#include "CliProcess.h"
#include "Simulator.h"
#include "app/ProgramFolder.h"
#include "app/SystemSettings.h"
#include "protocol/CommandCodes.h"
#include "settings/MachineInfoFile.h"
#include "settings/NetworkBlock.h"
#include "settings/SettingsStorage.h"
#include "settings/StatusList.h"

#include <QtTest>

using namespace tavrel;

namespace {

using Commands = QList<std::uint8_t>;
using Changes = QMap<QString, QString>;

// Terminals 1 to 4. The last one answers, but refuses the read of whatever a row asks.
constexpr std::uint32_t kSerials[] = {801, 802, 803, 804};
constexpr int kFleet = 4;
constexpr int kUnread = 3; // index of the terminal whose read is refused
const QStringList kNames{"North", "South", "East", "West"};

// Password, sleep, volume, date and time format of each terminal, as the information read
// carries them: "1234", "000777" and none.
const QByteArray kBlocks1[] = {
    QByteArray::fromHex("4004d20f02ff10ff"), QByteArray::fromHex("6003091404ff21ff"),
    QByteArray::fromHex("0000006305ff01ff"), QByteArray::fromHex("1000090a03ff00ff")};
// Precision, Wiegand area and mode, work code, real time, template update, bell, lock delay,
// record alarm and repeat interval, all different.
const QByteArray kBlocks2[] = {QByteArray::fromHex("02110201000100070007d00a"),
                               QByteArray::fromHex("00000100010001030001f400"),
                               QByteArray::fromHex("01fe00010101010f001388fa"),
                               QByteArray::fromHex("01000000000100050003e805")};
const QStringList kStatusNames[] = {
    {"In", "Out", "Lunch"}, {"Arrive", "Leave"}, {"A", "B", "C", "D"}, {"W"}};

// "key=value" lines with the values of `changes` in place of the old ones.
QStringList Changed(QStringList lines, const Changes& changes) {
    for (QString& line : lines) {
        const QString key = line.section(u'=', 0, 0);
        if (changes.contains(key))
            line = key + u'=' + changes.value(key);
    }
    return lines;
}

} // namespace

class TestCliSettingsFleet : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    QTemporaryDir m_home;

    test::CliResult run(const QStringList& arguments) {
        return test::RunCliIn(m_home.path(), arguments);
    }
    qsizetype receivedCount(std::uint32_t serial, const Commands& commands) const {
        const auto requests = m_sim->state(serial)->receivedCommands;
        return std::count_if(requests.begin(), requests.end(), [&](const protocol::Request& r) {
            return commands.contains(r.command);
        });
    }
    static QString terminal(int index) { return QString::number(index + 1); }
    static QString label(int index) {
        return QStringLiteral("%1[%2]").arg(terminal(index), kNames[index]);
    }
    QString machineInfo() const { return settings::MachineInfoPath(m_home.path()); }

    // What `show` prints for a terminal; empty when it could not be read.
    QStringList shown(const QStringList& show, int index) {
        const test::CliResult result = run(show + QStringList{"--terminal", terminal(index)});
        return result.exitCode == 0 ? result.lines() : QStringList{};
    }

    void storeStatusNames(const QStringList& names) {
        const QString folder = app::ResolveProgramFolder(m_home.path());
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QVERIFY(settings::StoreStatusNames(*opened.connection, names).table);
    }

    // The ringSlots of a terminal that ring, in slot order.
    std::vector<settings::BellSlot> ringing(std::uint32_t serial) const {
        const auto bells = m_sim->state(serial)->settings.bells;
        std::vector<settings::BellSlot> ringSlots;
        for (int i = 0; i < settings::kBellSlotCount; ++i) {
            if (bells[std::size_t(i)].weekdays != 0)
                ringSlots.push_back({i + 1, bells[std::size_t(i)]});
        }
        return ringSlots;
    }
    std::vector<settings::BellSlot> savedSlots() const {
        std::vector<settings::BellSlot> ringSlots;
        const auto entries = settings::MachineInfoFile(machineInfo()).readBellSchedule().entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            ringSlots.push_back({int(i + 1), entries[i]});
        return ringSlots;
    }

private slots:
    void initTestCase() {
        QList<sim::TerminalConfig> configs;
        for (int i = 0; i < kFleet; ++i) {
            auto config = test::simTerminal(kSerials[i], sim::Transport::Tcp);
            config.parameterBlock1 = kBlocks1[i];
            config.parameterBlock2 = kBlocks2[i];
            configs << config;
        }
        m_sim = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QFile settings(m_home.filePath(QStringLiteral("RIRuzuz.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[SYSCONTROL]\r\nDelayTime=10\r\nCOM_RespTimeout=1\r\n");
        settings.close();
        const auto endpoints = m_sim->endpoints();
        for (int i = 0; i < kFleet; ++i) {
            // Each terminal on a network of its own, with its own list of statuses.
            QVERIFY(m_sim->updateState(kSerials[i], [i](sim::SimTerminalState& state) {
                QByteArray& network = state.settings.network;
                network.replace(0, 4, QByteArray::fromHex("0a0000") + char(10 + i));
                network.replace(4, 4, QByteArray::fromHex("ffff") + char(0xF0 + i) + '\0');
                network.replace(14, 4, QByteArray::fromHex("0a0000") + char(1 + i));
                state.settings.statusList = settings::EncodeStatusList(kStatusNames[i]);
            }));
            const test::CliResult added = run({"terminal", "add", "--number", terminal(i),
                                               "--serial", QString::number(kSerials[i]), "--name",
                                               kNames[i], "--tcp", endpoints[i].address});
            QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        }
    }
    void init() {
        QFile::remove(machineInfo());
        for (const std::uint32_t serial : kSerials)
            QVERIFY(m_sim->setFaults(serial, {}));
    }

    // Each row changes some settings of the whole fleet (terminal by terminal where the
    // command takes one): every terminal then shows its own settings with just those changed,
    // and the one whose read is refused gets its failure line, exit status 1 and no write.
    void changeKeepsEachTerminalsOwn_data() {
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<bool>("oneAtATime");
        QTest::addColumn<QStringList>("show");
        QTest::addColumn<QStringList>("databaseNames"); // status names; empty: the defaults
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<std::uint8_t>("read");
        QTest::addColumn<Commands>("writes");
        QTest::addColumn<QString>("failure");
        const QStringList params{"params", "show"};
        const Commands paramWrites{protocol::Command::WriteParameterBlock1,
                                   protocol::Command::WriteParameterBlock2};
        QTest::newRow("params: one option")
            << QStringList{"params", "set", "--volume", "1", "--yes"} << false << params
            << QStringList{} << Changes{{"volume", "1"}} << protocol::Command::ReadParameterBlock2
            << paramWrites << "获取终端参数失败";
        QTest::newRow("params: options of both blocks")
            << QStringList{"params",         "set", "--sleep", "40", "--bell", "1",
                           "--record-alarm", "0",   "--yes"}
            << false << params << QStringList{}
            << Changes{{"sleep", "40"}, {"bell", "1"}, {"record-alarm", "0"}}
            << protocol::Command::ReadTerminalInfo << paramWrites << "获取终端参数失败";
        QTest::newRow("params: terminals named")
            << QStringList{"params",     "set",        "--terminal", "3",          "--terminal",
                           "1",          "--terminal", "4",          "--terminal", "2",
                           "--password", "42",         "--yes"}
            << false << params << QStringList{} << Changes{{"password", "42"}}
            << protocol::Command::ReadParameterBlock2 << paramWrites << "获取终端参数失败";
        const QStringList statuses{"status-list", "show"};
        const Commands statusWrite{protocol::Command::WriteStatusList};
        QTest::newRow("status list: the database names none")
            << QStringList{"status-list", "set", "--yes"} << false << statuses << QStringList{}
            << Changes{} << protocol::Command::ReadStatusList << statusWrite
            << "获取终端状态列表失败";
        QTest::newRow("status list: the database names the first")
            << QStringList{"status-list", "set", "--yes"} << false << statuses
            << QStringList{"Enter"} << Changes{{"status0", "Enter"}}
            << protocol::Command::ReadStatusList << statusWrite << "获取终端状态列表失败";
        const Commands networkWrite{protocol::Command::WriteNetworkParameters};
        QTest::newRow("network: the mask")
            << QStringList{"network", "set", "--mask", "255.255.0.0"} << true
            << QStringList{"network", "show"} << QStringList{} << Changes{{"mask", "255.255.0.0"}}
            << protocol::Command::ReadNetworkParameters << networkWrite << "获取网络参数失败";
    }
    void changeKeepsEachTerminalsOwn() {
        QFETCH(QStringList, set);
        QFETCH(bool, oneAtATime);
        QFETCH(QStringList, show);
        QFETCH(QStringList, databaseNames);
        QFETCH(Commands, writes);
        QFETCH(Changes, changes);
        QFETCH(std::uint8_t, read);
        QFETCH(QString, failure);
        storeStatusNames(databaseNames);
        QList<QStringList> before;
        for (int i = 0; i < kFleet; ++i) {
            before << shown(show, i);
            QVERIFY2(!before.last().isEmpty(), qPrintable(label(i)));
        }
        // Every terminal holds settings of its own, so a block copied from one terminal, the
        // file or the defaults to another cannot pass for its own.
        for (int i = 1; i < kFleet; ++i)
            QVERIFY2(Changed(before[i], changes) != Changed(before[0], changes),
                     qPrintable(before[i].join(u' ')));
        const qsizetype writtenBefore = receivedCount(kSerials[kUnread], writes);
        sim::FaultPlan unread;
        unread.refusedCommand = read;
        QVERIFY(m_sim->setFaults(kSerials[kUnread], unread));

        QStringList lines;
        QList<int> exitCodes;
        const auto runSet = [&](const QStringList& arguments) {
            const test::CliResult result = run(arguments);
            exitCodes << result.exitCode;
            lines << result.lines();
        };
        if (oneAtATime) {
            for (int i = 0; i < kFleet; ++i)
                runSet(set + QStringList{"--terminal", terminal(i)});
            QCOMPARE(exitCodes, (QList<int>{0, 0, 0, 1}));
        } else {
            runSet(set);
            QCOMPARE(exitCodes, QList<int>{1});
        }
        QVERIFY(m_sim->setFaults(kSerials[kUnread], {}));
        QVERIFY2(lines.contains(label(kUnread) + failure), qPrintable(lines.join(u'\n')));
        QCOMPARE(receivedCount(kSerials[kUnread], writes), writtenBefore);
        for (int i = 0; i < kFleet; ++i) {
            const QStringList expected = i == kUnread ? before[i] : Changed(before[i], changes);
            QCOMPARE(shown(show, i), expected);
        }
    }

    // Without a saved span for every day it is not given, a door time zone is refused before
    // any terminal is sent anything: a terminal cannot be asked for its spans.
    void doorZoneDaysNobodyGave() {
        const Commands zoneWrite{protocol::Command::WriteDoorTimeZone};
        const qsizetype before = receivedCount(kSerials[0], zoneWrite);
        const test::CliResult partial =
            run({"door-zone", "set", "--zone", "5", "--day", "mon=08:00-09:00", "--yes"});
        QCOMPARE(partial.exitCode, 2);
        QVERIFY2(partial.err.contains(QStringLiteral("tue, wed, thu, fri, sat, sun")),
                 qPrintable(partial.err));
        QCOMPARE(receivedCount(kSerials[0], zoneWrite), before);

        QStringList week{"door-zone", "set", "--terminal", "1", "--zone", "5", "--yes"};
        for (const char* day : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
            week << "--day" << QStringLiteral("%1=07:00-19:00").arg(QLatin1String(day));
        QCOMPARE(run(week).exitCode, 0);
        // Now saved, the days not given keep what was written.
        QCOMPARE(run({"door-zone", "set", "--terminal", "1", "--zone", "5", "--day",
                      "sun=10:00-12:00", "--yes"})
                     .exitCode,
                 0);
        settings::DoorTimeZone expected{.zone = 5, .days = {}};
        for (auto& day : expected.days)
            day = {QTime(7, 0), QTime(19, 0)};
        expected.days[6] = {QTime(10, 0), QTime(12, 0)};
        QCOMPARE(m_sim->state(kSerials[0])->settings.doorZones.at(5), expected);
        QCOMPARE(settings::MachineInfoFile(machineInfo()).readDoorTimeZone(5), expected);
    }

    // A slot emptied in the middle of the schedule, by --clear or by no weekday: the file and
    // every terminal ring at the same times in the same ringSlots after each command.
    void bellScheduleStaysInStep_data() {
        QTest::addColumn<QStringList>("empty");
        QTest::newRow("clear") << QStringList{"--clear"};
        QTest::newRow("no weekday") << QStringList{"--time", "12:00", "--days", "0"};
    }
    void bellScheduleStaysInStep() {
        QFETCH(QStringList, empty);
        for (const std::uint32_t serial : {kSerials[0], kSerials[1]}) {
            QVERIFY(m_sim->updateState(
                serial, [](sim::SimTerminalState& state) { state.settings.bells = {}; }));
        }
        const QStringList bell{"bell", "set", "--terminal", "1", "--terminal", "2", "--yes"};
        const auto inStep = [&] {
            const auto saved = savedSlots();
            return ringing(kSerials[0]) == saved && ringing(kSerials[1]) == saved;
        };
        const QList<QStringList> steps{
            {"--slot", "1", "--time", "07:30", "--days", "62"},
            {"--slot", "2", "--time", "12:00", "--days", "62"},
            {"--slot", "3", "--time", "17:30", "--days", "126"},
            QStringList{"--slot", "2"} + empty,
            {"--slot", "2", "--time", "12:30", "--days", "62"},
            {"--slot", "3", "--time", "19:00", "--days", "1"},
            QStringList{"--slot", "1"} + empty,
            // Beyond the schedule: nothing to move, the slot is emptied all the same.
            QStringList{"--slot", "9"} + empty,
        };
        for (const QStringList& step : steps) {
            const test::CliResult result = run(bell + step);
            QVERIFY2(result.exitCode == 0, qPrintable(step.join(u' ') + result.err));
            QVERIFY2(inStep(), qPrintable(step.join(u' ')));
        }
        QCOMPARE(savedSlots(),
                 (std::vector<settings::BellSlot>{{1, {"12:30", 62}}, {2, {"19:00", 1}}}));

        // A time past the slot after the schedule would leave a gap the file cannot hold.
        const Commands bellWrite{protocol::Command::WriteBellTime};
        const qsizetype before = receivedCount(kSerials[0], bellWrite);
        const test::CliResult gap =
            run(bell + QStringList{"--slot", "4", "--time", "08:00", "--days", "62"});
        QCOMPARE(gap.exitCode, 2);
        QVERIFY2(gap.err.contains(QStringLiteral("slot 3")), qPrintable(gap.err));
        QCOMPARE(receivedCount(kSerials[0], bellWrite), before);
        QVERIFY(inStep());
    }
};

QTEST_GUILESS_MAIN(TestCliSettingsFleet)
#include "test_cli_settings_fleet.moc"
