// The settings operations against simulated terminals over TCP, through the program's own
// link: what each operation sends, the result lines it writes, what the terminal holds
// afterwards, and that a write followed by a read shows what was written.
#include "../link/LinkFixture.h"
#include "ParameterSets.h"
#include "SimConfig.h"
#include "protocol/CommandCodes.h"
#include "settings/SettingsOperations.h"

#include <QtTest>
#include <atomic>

using namespace tavrel;
using namespace tavrel::settings;

// Lets TerminalParameters serve as a QTest data column in parametersWrittenAndReadBack_data.
Q_DECLARE_METATYPE(tavrel::settings::TerminalParameters)

namespace {

// The one simulated terminal's serial. rig, terminal(), the fault plans and the Rig's machine
// record all address it.
constexpr std::uint32_t kSerial = 1;

// Collects the result lines an operation writes through the session, in the order they are
// written.
class Lines : public terminal::ResultLog {
public:
    // Without the time stamp, which the session's own tests check.
    void appendResultLine(const QString& line) override { lines << line.mid(21); }
    // Tests compare this whole list and clear it between steps, so each step's check sees only its
    // own lines.
    QStringList lines;
};

// Expected result lines start with "1[T1]", built from the client number "1" and the name "T1"
// that the Rig puts in the item record.
QString Line(const char* text) {
    return QStringLiteral("1[T1]") + QString::fromUtf8(text);
}

} // namespace

class TestSettingsOperations : public QObject {
    Q_OBJECT

    // One connected terminal as an operation sees it.
    struct Rig {
        // Builds a link with fast test settings, an empty port directory and a frame log in home.
        // It points the link at the terminal by TCP and connects in the constructor; connected
        // records whether that worked.
        explicit Rig(const QString& home, const QString& address)
            : link(test::fastSettings(), link::PortDirectory({}, {}),
                   std::make_shared<link::FrameLog>(home)) {
            item.record.clientNumber = QStringLiteral("1");
            item.record.clientName = QStringLiteral("T1");
            auto& machine = link.machineInfo();
            machine.TerminalNo = 1;
            machine.SerialNo = kSerial;
            machine.LinkMode = link::Transport::Tcp;
            machine.Address = address;
            connected = link.ConnectTerminal();
        }
        // Disconnects before the members go, so each test's connection ends with its rig.
        ~Rig() { link.DisconnectTerminal(); }

        link::TerminalLink link;
        app::TerminalItem item;
        Lines results;
        // Shared with the session. Tests set it to false to show that multi-step operations send
        // nothing more once it is cleared.
        std::atomic<bool> running{true};
        // Declared after link, item, results and running, because members are built in declaration
        // order and the session takes all four.
        terminal::TerminalSession session{link, item, results, running};
        bool connected = false;
    };

    // A fresh terminal state for every test; faults as given.
    std::unique_ptr<Rig> rig(const sim::FaultPlan& faults = {}) {
        // Resets the simulated terminal before connecting: its settings are emptied, its MAC is
        // derived from the serial and parameter block 1 is set to eight zero bytes. Anything a
        // previous test wrote is gone.
        m_simulator->updateState(kSerial, [](sim::SimTerminalState& state) {
            state.settings = {};
            state.settings.setMacFor(kSerial);
            state.parameterBlock1 = QByteArray(8, '\0');
        });
        // Faults are set before connecting, so a default argument also clears faults left by an
        // earlier test.
        m_simulator->setFaults(kSerial, faults);
        auto made = std::make_unique<Rig>(m_home.path(), m_simulator->endpoints()[0].address);
        // Without a connection no check below can mean anything, so the run stops.
        if (!made->connected)
            qFatal("cannot reach the simulated terminal");
        // Clears what the terminal heard while connecting. sentCommands then lists only the
        // commands of the operation under test.
        m_simulator->updateState(
            kSerial, [](sim::SimTerminalState& state) { state.receivedCommands.clear(); });
        return made;
    }

    // Returns the state by value, a snapshot taken at the call. Tests call it again after each
    // operation to see new changes.
    sim::SimTerminalState terminal() const { return *m_simulator->state(kSerial); }

    // The commands the terminal received since the rig was made, in order.
    QList<int> sentCommands() const {
        QList<int> commands;
        for (const auto& request : terminal().receivedCommands)
            commands << request.command;
        return commands;
    }

    // Home folder for the frame log and the settings file, kept for the whole class.
    QTemporaryDir m_home;
    std::unique_ptr<sim::Simulator> m_simulator;
    std::unique_ptr<MachineInfoFile> m_file;

private slots:
    // One simulator serves the whole class, with a single TCP terminal and a fixed firmware
    // string.
    void initTestCase() {
        auto config = test::simTerminal(kSerial, sim::Transport::Tcp);
        config.firmware = QStringLiteral("V1.53 80");
        m_simulator = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
        QString error;
        QVERIFY2(m_simulator->start(&error), qPrintable(error));
    }

    // The settings file is removed before each test, so checks that it does not exist hold only
    // for what that test did.
    void init() {
        QFile::remove(MachineInfoPath(m_home.path()));
        m_file = std::make_unique<MachineInfoFile>(MachineInfoPath(m_home.path()));
    }

    void parametersWrittenAndReadBack_data() {
        QTest::addColumn<TerminalParameters>("parameters");
        TerminalParameters p = FileDefaultParameters();
        p.password = QStringLiteral("123");
        QTest::newRow("file defaults, password 123") << p;
        QTest::newRow("defaults button") << ButtonDefaultParameters();
        p = test::MaximumParameters();
        p.language = 3;
        QTest::newRow("every field at its maximum") << p;
    }
    // A write sends two blocks, 0x31 and then 0x33, gives one success line and saves the file. The
    // language is saved but never read back, which the fresh MachineInfoFile shows with 0.
    void parametersWrittenAndReadBack() {
        QFETCH(TerminalParameters, parameters);
        auto r = rig();
        QVERIFY(WriteParameters(r->session, parameters, *m_file));
        QCOMPARE(r->results.lines, QStringList{Line("设置考勤机参数成功")});
        QCOMPARE(sentCommands(), (QList<int>{0x31, 0x33}));
        QCOMPARE(m_file->readParameters().sleepMinutes, parameters.sleepMinutes);
        QCOMPARE(MachineInfoFile(m_file->path()).readParameters().language, 0);

        // Reading back goes to the terminal, not to the file.
        const auto read = ReadParameters(r->session);
        QVERIFY(read);
        TerminalParameters expected = parameters;
        expected.language = 0; // not the terminal's business
        // An empty area code leaves a fresh terminal's own, 0.
        expected.wiegandArea = parameters.wiegandArea.value_or(0);
        QCOMPARE(*read, expected);
        // The file, unlike the terminal, keeps an empty area as empty and keeps the written
        // language, so expected takes both back from parameters.
        expected.wiegandArea = parameters.wiegandArea;
        expected.language = parameters.language;
        TerminalParameters saved = m_file->readParameters();
        saved.language = parameters.language; // written, never read back
        QCOMPARE(saved, expected);
        // Reading parameters adds no result line to the one from the write.
        QCOMPARE(r->results.lines.size(), 1);
    }

    // The maximum set is written first, then a default-constructed one. Empty numeric fields leave
    // the terminal's values, for example sleepMinutes stays 250. List fields are always sent, so
    // they drop to their first items.
    void emptyFieldsKeepTheTerminalsValues() {
        auto r = rig();
        QVERIFY(WriteParameters(r->session, test::MaximumParameters(), *m_file));
        TerminalParameters empty; // every numeric field empty, lists on their first items
        QVERIFY(WriteParameters(r->session, empty, *m_file));
        const auto read = ReadParameters(r->session);
        QVERIFY(read);
        TerminalParameters expected = test::MaximumParameters();
        expected.password.clear(); // an empty password is sent as no password
        expected.dateFormat = 0;
        expected.timeFormat = 0;
        expected.precision = 1;
        expected.workCode = expected.realTime = expected.bell = expected.wiegandMode = 0;
        expected.templateUpdate = 1;
        QCOMPARE(*read, expected);
    }

    // 300 is above the 0 to 250 range for sleepMinutes. The write stops before any command, says
    // why in one line and leaves no file.
    void valueOutOfRangeSendsNothing() {
        auto r = rig();
        TerminalParameters p = FileDefaultParameters();
        p.sleepMinutes = 300;
        QVERIFY(!WriteParameters(r->session, p, *m_file));
        QCOMPARE(r->results.lines,
                 QStringList{Line("休眠时间(0-250 分钟)：值超出范围，参数未发送")});
        QCOMPARE(sentCommands(), QList<int>());
        QVERIFY(!QFile::exists(m_file->path()));
    }

    void refusedBlockLeavesTheFileAlone_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QString>("line");
        QTest::newRow("first block") << 0x31 << QList<int>{0x31} << "设置考勤机高级参数失败";
        QTest::newRow("second block") << 0x33 << QList<int>{0x31, 0x33} << "设置考勤机参数失败";
    }
    // A refused first block stops the second from being sent. In both rows the file is not
    // created, so it never holds parameters the terminal lacks.
    void refusedBlockLeavesTheFileAlone() {
        QFETCH(int, refused);
        QFETCH(QList<int>, sent);
        QFETCH(QString, line);
        sim::FaultPlan faults;
        faults.refusedCommand = std::uint8_t(refused);
        auto r = rig(faults);
        QVERIFY(!WriteParameters(r->session, test::MaximumParameters(), *m_file));
        QCOMPARE(r->results.lines, QStringList{QStringLiteral("1[T1]") + line});
        QCOMPARE(sentCommands(), sent);
        QVERIFY(!QFile::exists(m_file->path()));
    }

    // The file path is a folder, so saving fails. The write still returns true and reports the
    // save failure before the success line. The terminal keeps the values, for example lockSeconds
    // 15.
    void unsavedFileIsReported() {
        // A folder where the file should be: the terminal has its parameters, the file not.
        const QString blocked = m_home.filePath(QStringLiteral("blocked"));
        QVERIFY(QDir().mkpath(blocked));
        MachineInfoFile file(blocked);
        auto r = rig();
        QVERIFY(WriteParameters(r->session, test::MaximumParameters(), file));
        QCOMPARE(r->results.lines, (QStringList{Line("终端设置文件 MachineInfo.dat 无法保存"),
                                                Line("设置考勤机参数成功")}));
        QCOMPARE(ReadParameters(r->session)->lockSeconds, std::optional(15));
    }

    // The file holds the maximum set. With parameter block 2 refused, LoadParameters falls back to
    // the file, marks the item unreached and writes two failure lines.
    void unreadableTerminalShowsTheFile() {
        TerminalParameters saved = test::MaximumParameters();
        QVERIFY(m_file->writeParameters(saved));
        saved.language = 0;

        sim::FaultPlan faults;
        faults.refusedCommand = protocol::Command::ReadParameterBlock2;
        auto r = rig(faults);
        const LoadedParameters loaded = LoadParameters(r->session, *m_file);
        QVERIFY(!loaded.fromTerminal);
        QCOMPARE(loaded.parameters, saved);
        QVERIFY(!r->item.reached);
        QCOMPARE(r->results.lines, (QStringList{Line("获取终端参数失败"), Line("连接不到机器")}));

        // With the faults cleared, the same rig loads from the terminal. recordAlarm is 1000, a
        // fresh terminal's value rather than the file's 5000, which shows the source. Nothing is
        // reported.
        m_simulator->setFaults(kSerial, {});
        r->results.lines.clear();
        const LoadedParameters fromTerminal = LoadParameters(r->session, *m_file);
        QVERIFY(fromTerminal.fromTerminal);
        QVERIFY(r->item.reached);
        QCOMPARE(fromTerminal.parameters.recordAlarm, std::optional(1000));
        QCOMPARE(r->results.lines, QStringList());
    }

    void networkWrittenAndReadBack() {
        auto r = rig();
        const auto read = ReadNetwork(r->session);
        QVERIFY(read);
        QCOMPARE(read->ipAddress(), QStringLiteral("192.168.1.201"));
        QCOMPARE(read->macAddress(), QStringLiteral("00-17-61-00-00-01"));

        // Only the IP is given, so the other fields keep what was read. Only the first four bytes
        // of the stored block change, to 0a010203 for 10.1.2.3.
        QVERIFY(WriteNetwork(r->session, *read, {QStringLiteral("10.1.2.3"), {}, {}, {}}));
        QCOMPARE(r->results.lines, QStringList{Line("设置网络参数成功")});
        const QByteArray before = read->bytes();
        const QByteArray after = terminal().settings.network;
        QCOMPARE(after.first(4), QByteArray::fromHex("0a010203"));
        QCOMPARE(after.mid(4), before.mid(4));

        const auto again = ReadNetwork(r->session);
        QVERIFY(again);
        QCOMPARE(again->ipAddress(), QStringLiteral("10.1.2.3"));
        QCOMPARE(again->gateway(), read->gateway());
        QCOMPARE(again->macAddress(), read->macAddress());
    }

    // A second simulator built from a JSON config whose byte strings preset parameter block 2 and
    // the network block. It is reached through a Rig on the stack, with no reset by rig().
    void configuredSettingsAreReported() {
        const auto config = sim::ParseSimConfig(R"({"terminals": [{"serial": 1,
            "parameterBlock2": "02 10 02 01 00 00 01 0F 00 13 88 FA",
            "network": "0A 00 00 07 FF 00 00 00 02 00 00 00 00 01 0A 00 00 01 00 00 00 00
                        00 13 92 00 00"}]})");
        QVERIFY2(config.ok(), qPrintable(config.error));
        sim::Simulator configured(config.terminals);
        QVERIFY(configured.start());
        Rig r(m_home.path(), configured.endpoints()[0].address);
        QVERIFY(r.connected);
        const auto parameters = ReadParameters(r.session);
        QVERIFY(parameters);
        QCOMPARE(parameters->wiegandArea, std::optional(16));
        QCOMPARE(parameters->recordAlarm, std::optional(5000));
        QCOMPARE(parameters->repeatMinutes, std::optional(250));
        const auto network = ReadNetwork(r.session);
        QVERIFY(network);
        QCOMPARE(network->ipAddress(), QStringLiteral("10.0.0.7"));
        QCOMPARE(network->macAddress(), QStringLiteral("02-00-00-00-00-01"));

        // A two-byte value under either key is refused by the config parser, with an error that
        // says what the length must be.
        for (const char* key : {"parameterBlock2", "network"}) {
            const auto wrong = sim::ParseSimConfig(
                QStringLiteral(R"({"terminals": [{"serial": 1, "%1": "00 01"}]})")
                    .arg(QString::fromLatin1(key))
                    .toUtf8());
            QVERIFY2(wrong.error.contains(QStringLiteral("must be")), qPrintable(wrong.error));
        }
    }

    void networkRefusalsAndFailures() {
        auto r = rig();
        const auto read = ReadNetwork(r->session);
        QVERIFY(read);
        // Clears the read's commands, so the check below shows the invalid mask sent nothing.
        m_simulator->updateState(kSerial, [](auto& state) { state.receivedCommands.clear(); });
        QVERIFY(!WriteNetwork(r->session, *read, {{}, {}, QStringLiteral("255.255.255.255"), {}}));
        QCOMPARE(sentCommands(), QList<int>());
        QCOMPARE(r->results.lines, QStringList{Line("输入的子网掩码不合法！")});

        sim::FaultPlan faults;
        faults.refusedCommand = protocol::Command::WriteNetworkParameters;
        m_simulator->setFaults(kSerial, faults);
        r->results.lines.clear();
        QVERIFY(!WriteNetwork(r->session, *read, {QStringLiteral("10.1.2.3"), {}, {}, {}}));
        QCOMPARE(r->results.lines, QStringList{Line("设置网络参数失败")});

        faults.refusedCommand = protocol::Command::ReadNetworkParameters;
        m_simulator->setFaults(kSerial, faults);
        r->results.lines.clear();
        QVERIFY(!ReadNetwork(r->session));
        QCOMPARE(r->results.lines, QStringList{Line("获取网络参数失败")});
    }

    // Only the exact names MK700 and HY20 count as extended; the lower-case row shows the match is
    // case-sensitive. Only the other models give a line, which ends with the model name.
    void extendedModelsOnly_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("line");
        QTest::newRow("MK700") << "MK700" << int(ModelCheck::Extended) << "";
        QTest::newRow("HY20") << "HY20" << int(ModelCheck::Extended) << "";
        QTest::newRow("other model") << "ZK30" << int(ModelCheck::Other) << "该机型无此功能ZK30";
        QTest::newRow("lower case") << "mk700" << int(ModelCheck::Other) << "该机型无此功能mk700";
    }
    // Asking twice sends ReadModel once, so the session keeps the answer. rig() does not reset the
    // model, so the test puts MK700 back at the end for the tests after it.
    void extendedModelsOnly() {
        QFETCH(QString, model);
        QFETCH(int, check);
        QFETCH(QString, line);
        m_simulator->updateState(kSerial, [&model](auto& state) { state.model = model; });
        auto r = rig();
        QCOMPARE(int(CheckExtendedModel(r->session)), check);
        QCOMPARE(r->results.lines,
                 line.isEmpty() ? QStringList() : QStringList{QStringLiteral("1[T1]") + line});
        QCOMPARE(CheckExtendedModel(r->session), ModelCheck(check));
        QCOMPARE(sentCommands(), QList<int>{protocol::Command::ReadModel}); // cached after
        m_simulator->updateState(kSerial,
                                 [](auto& state) { state.model = QStringLiteral("MK700"); });
    }

    // A refused model read gives Unread and its failure line.
    void unreadModel() {
        sim::FaultPlan faults;
        faults.refusedCommand = protocol::Command::ReadModel;
        auto r = rig(faults);
        QCOMPARE(CheckExtendedModel(r->session), ModelCheck::Unread);
        QCOMPARE(r->results.lines, QStringList{Line("获取终端型号失败")});
    }

    // The second call passes previousEnd 4, so slots 1 to 4 are sent: two with the new entries.
    // Slot 3 is stored as 00:00 with weekdays 0, while slot 5, never sent, keeps the empty
    // default.
    void bellScheduleReplacesTheOldOne() {
        auto r = rig();
        const std::vector<BellEntry> three{{QStringLiteral("07:30"), 0x3E},
                                           {QStringLiteral("12:00"), 0x7F},
                                           {QStringLiteral("17:30"), 0x3E}};
        QVERIFY(WriteBellSchedule(r->session, BellSlotsToWrite(three, 1)));
        const std::vector<BellEntry> two{{QStringLiteral("08:00"), 0x02},
                                         {QStringLiteral("16:45"), 0x40}};
        // Clears the first write's commands, so slotsSent covers only the second write.
        m_simulator->updateState(kSerial, [](auto& state) { state.receivedCommands.clear(); });
        QVERIFY(WriteBellSchedule(r->session, BellSlotsToWrite(two, 4)));
        QCOMPARE(r->results.lines,
                 (QStringList{Line("设置打铃时间成功"), Line("设置打铃时间成功")}));

        QList<int> slotsSent;
        // The first data byte of each bell request is the slot number.
        for (const auto& request : terminal().receivedCommands)
            slotsSent << request.data[0];
        QCOMPARE(slotsSent, (QList<int>{1, 2, 3, 4}));
        const auto bells = terminal().settings.bells;
        QCOMPARE(bells[0], two[0]);
        QCOMPARE(bells[1], two[1]);
        QCOMPARE(bells[2], (BellEntry{QStringLiteral("00:00"), 0}));
        QCOMPARE(bells[4], BellEntry{});
    }

    // The range reaches slot 31, yet only one 0x55 goes out, because the first refusal ends the
    // write. With running false the next call sends nothing, and the list is not cleared in
    // between.
    void bellScheduleStopsAtTheFirstFailure() {
        sim::FaultPlan faults;
        faults.refusedCommand = protocol::Command::WriteBellTime;
        auto r = rig(faults);
        const std::vector<BellEntry> two{{QStringLiteral("08:00"), 0x02},
                                         {QStringLiteral("16:45"), 0x40}};
        QVERIFY(!WriteBellSchedule(r->session, BellSlotsToWrite(two, 31)));
        QCOMPARE(sentCommands(), QList<int>{0x55});
        QCOMPARE(r->results.lines, QStringList{Line("设置打铃时间失败")});

        m_simulator->setFaults(kSerial, {});
        r->running = false;
        QVERIFY(!WriteBellSchedule(r->session, BellSlotsToWrite(two, 31)));
        QCOMPARE(sentCommands(), QList<int>{0x55});
    }

    // Written zones and groups are stored on the terminal under their ids. With refuseStatus set
    // to 1 both writes fail, each with its own failure line.
    void doorZonesAndGroups() {
        auto r = rig();
        DoorTimeZone zone{3, {}};
        zone.days[0] = {QTime(8, 0), QTime(18, 30)};
        QVERIFY(WriteDoorTimeZone(r->session, zone));
        QVERIFY(WriteDoorGroup(r->session, {4, {0, 5, 0, 0}}));
        QCOMPARE(r->results.lines, (QStringList{Line("设置开门时间段成功"), Line("设置组成功")}));
        QCOMPARE(terminal().settings.doorZones.at(3), zone);
        QCOMPARE(terminal().settings.doorGroups.at(4), (DoorGroup{4, {0, 5, 0, 0}}));

        sim::FaultPlan faults;
        faults.refuseStatus = 1;
        m_simulator->setFaults(kSerial, faults);
        r->results.lines.clear();
        QVERIFY(!WriteDoorTimeZone(r->session, zone));
        QVERIFY(!WriteDoorGroup(r->session, {4, {0, 5, 0, 0}}));
        QCOMPARE(r->results.lines, (QStringList{Line("设置开门时间段失败"), Line("设置组失败")}));
    }

    void statusListWrittenAndReadBack() {
        auto r = rig();
        // StatusTextsFromList with an empty list gives at least four entries, since indexes 0, 1
        // and 3 are assigned.
        QStringList texts = StatusTextsFromList({});
        texts[0] = QStringLiteral("上班签到打卡");
        texts[1] = QStringLiteral("下班");
        texts[3] = QStringLiteral("外出");
        // Twelve bytes would lose their end on the terminal: refused with the reason, and
        // nothing is sent.
        const qsizetype heard = terminal().receivedCommands.size();
        QVERIFY(!WriteStatusList(r->session, texts));
        QCOMPARE(r->results.lines,
                 QStringList{Line("状态0的名称“上班签到打卡”终端无法完整保存(最多10字节，"
                                  "只能用GBK字符)，状态列表未发送")});
        QCOMPARE(terminal().receivedCommands.size(), heard);
        r->results.lines.clear();
        // Five characters fit within the ten bytes. The read returns only the first two names: the
        // third text is empty and the fourth is not in the result.
        texts[0] = QStringLiteral("上班签到打");
        QVERIFY(WriteStatusList(r->session, texts));
        const auto names = ReadStatusList(r->session);
        QCOMPARE(names,
                 std::optional(QStringList{QStringLiteral("上班签到打"), QStringLiteral("下班")}));
        QCOMPARE(r->results.lines, QStringList{Line("设置终端状态列表成功")});

        sim::FaultPlan faults;
        faults.refuseStatus = 1;
        m_simulator->setFaults(kSerial, faults);
        r->results.lines.clear();
        QVERIFY(!WriteStatusList(r->session, texts));
        QVERIFY(!ReadStatusList(r->session));
        QCOMPARE(r->results.lines,
                 (QStringList{Line("设置终端状态列表失败"), Line("获取终端状态列表失败")}));
    }

    // Messages take slots in the order added, 0 and then 1. Deleting slot 0 leaves the other at
    // slot 1 without renumbering. Deleting kAllMessageSlots sends one 0x59 whose single data byte
    // is 0xFF.
    void messagesAddedListedAndDeleted() {
        auto r = rig();
        const TerminalMessage everybody{0, QDate(2024, 3, 5), QDate(2024, 3, 31),
                                        QStringLiteral("Hi")};
        const TerminalMessage person{123, QDate(2024, 4, 1), QDate(2024, 4, 2),
                                     QStringLiteral("请到人事部")};
        QVERIFY(AddMessage(r->session, everybody));
        QVERIFY(AddMessage(r->session, person));
        QCOMPARE(r->results.lines, (QStringList{Line("增加消息成功"), Line("增加消息成功")}));

        r->results.lines.clear();
        auto index = ReadMessageIndex(r->session);
        QVERIFY(index);
        QCOMPARE(int(index->size()), 2);
        QCOMPARE(index->at(1).slot, 1);
        QCOMPARE(index->at(1).header.person, 123ULL);
        QCOMPARE(index->at(1).header.end, QDate(2024, 4, 2));
        QCOMPARE(ReadMessage(r->session, 1), std::optional(person));
        QCOMPARE(ReadMessage(r->session, 0), std::optional(everybody));
        // Only the index read reports a line; reading single messages adds none.
        QCOMPARE(r->results.lines, QStringList{Line("读取消息索引完成")});

        QVERIFY(DeleteMessage(r->session, 0));
        QVERIFY(!ReadMessage(r->session, 0));
        index = ReadMessageIndex(r->session);
        QCOMPARE(int(index->size()), 1);
        QCOMPARE(index->at(0).slot, 1);

        m_simulator->updateState(kSerial, [](auto& state) { state.receivedCommands.clear(); });
        QVERIFY(DeleteMessage(r->session, kAllMessageSlots));
        QCOMPARE(sentCommands(), QList<int>{0x59});
        QCOMPARE(terminal().receivedCommands.at(0).data, QByteArray(1, '\xFF'));
        QCOMPARE(int(ReadMessageIndex(r->session)->size()), 0);
    }

    // Four messages fill slots 0 to 3, and DeleteMessages returns how many it deleted, here 1.
    // ReadMessages reads the index once and then each slot's text, giving slots 0, 2 and 3.
    void messagesReadWithTheirTexts() {
        auto r = rig();
        for (const char* text : {"one", "two", "three", "four"})
            QVERIFY(AddMessage(r->session, {9, QDate(2024, 5, 1), QDate(2024, 5, 9), text}));
        QCOMPARE(DeleteMessages(r->session, {1}), 1);
        r->results.lines.clear();

        const auto read = ReadMessages(r->session);
        QVERIFY(read);
        QStringList texts;
        for (const auto& entry : *read)
            texts << QString::number(entry.slot) + u'=' + entry.header.text;
        QCOMPARE(texts, (QStringList{"0=one", "2=three", "3=four"}));
        QCOMPARE(r->results.lines, QStringList{Line("读取消息索引完成")});

        // Texts that cannot be read stay empty, and every slot is still asked for.
        sim::FaultPlan faults;
        faults.refusedCommand = protocol::Command::ReadMessage;
        m_simulator->setFaults(kSerial, faults);
        m_simulator->updateState(kSerial, [](auto& state) { state.receivedCommands.clear(); });
        const auto unread = ReadMessages(r->session);
        QVERIFY(unread);
        QCOMPARE(int(unread->size()), 3);
        QCOMPARE(unread->at(1).header.text, QString());
        QCOMPARE(unread->at(1).header.person, 9ULL);
        // One 0x58 for the index, then one 0x56 for each of the three slots, although every text
        // read is refused. Entries keep their index headers with empty texts.
        QCOMPARE(sentCommands(), (QList<int>{0x58, 0x56, 0x56, 0x56}));

        // Deleting stops at the first slot the terminal refuses; the later ones stay.
        faults.refusedCommand = protocol::Command::DeleteMessage;
        m_simulator->setFaults(kSerial, faults);
        // The first refusal stops the list with 0 deleted. With running false nothing is deleted
        // either. Afterwards, deleting 3 and 0 gives 2, leaving only slot 2.
        QCOMPARE(DeleteMessages(r->session, {0, 3}), 0);
        m_simulator->setFaults(kSerial, {});
        r->running = false;
        QCOMPARE(DeleteMessages(r->session, {0, 3}), 0);
        r->running = true;
        QCOMPARE(DeleteMessages(r->session, {3, 0}), 2);
        QCOMPARE(int(ReadMessageIndex(r->session)->size()), 1);
    }

    void messagesRefused() {
        auto r = rig();
        // This message and slot 50 are refused before any command is sent.
        QVERIFY(!AddMessage(r->session, {1, QDate(2024, 1, 1), QDate(2100, 1, 1), {}}));
        QCOMPARE(sentCommands(), QList<int>());
        QVERIFY(!DeleteMessage(r->session, 50));
        QCOMPARE(sentCommands(), QList<int>());

        const TerminalMessage message{7, QDate(2024, 1, 1), QDate(2024, 1, 2), "x"};
        // Fills every slot, so the next add is refused by the terminal with its failure line.
        for (int n = 0; n < kMessageSlotCount; ++n)
            QVERIFY(AddMessage(r->session, message));
        r->results.lines.clear();
        QVERIFY(!AddMessage(r->session, message)); // the terminal is full
        QCOMPARE(r->results.lines, QStringList{Line("增加消息失败")});

        sim::FaultPlan faults;
        // With refuseStatus set to 1 the index read fails and reports its failure line.
        faults.refuseStatus = 1;
        m_simulator->setFaults(kSerial, faults);
        r->results.lines.clear();
        QVERIFY(!ReadMessageIndex(r->session));
        QCOMPARE(r->results.lines, QStringList{Line("读取消息索引失败")});
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsOperations)
#include "test_settings_operations.moc"
