// Users and templates on simulated terminals, reached over TCP through the program's own
// link: the format each terminal speaks, blocks, stored masks, templates, deletion, counts.
#include "../link/LinkFixture.h"
#include "SimConfig.h"
#include "personnel/TemplateFile.h"
#include "personnel/UserFormatSelection.h"
#include "personnel/UserTransferPayload.h"
#include "personnel/UserTransfers.h"
#include "protocol/CommandCodes.h"
#include "protocol/RecordCountsPayload.h"
#include "terminal/TerminalSession.h"

#include <QtTest>
#include <atomic>

using namespace tavrel;
using namespace tavrel::personnel;

// Registering UserFormat as a metatype lets it be a QTest data column, so usersTravelInBlocks_data
// can add it and usersTravelInBlocks can QFETCH it.
Q_DECLARE_METATYPE(tavrel::personnel::UserFormat)

namespace {

// Short aliases for the two record formats, used both as test data and to pick the read and write
// commands.
constexpr auto k27 = UserFormat::UserRecord27;
constexpr auto k30 = UserFormat::UserRecord30;

// Serial, model and firmware given to one simulated TCP terminal in initTestCase; rig() turns a
// serial into an endpoint index by subtracting the first serial here.
struct TerminalSetup {
    std::uint32_t serial;
    const char* model;
    const char* firmware;
};
// Old firmware, a model that decides alone, new firmware, and one whose model read fails.
constexpr TerminalSetup kTerminals[] = {{11, "MK700", "V1.52 7F"},
                                        {12, "XHY20Z", "V1.52 7F"},
                                        {13, "MK700", "V1.53 80"},
                                        {14, "MK700", "V1.53 80"}};
// A terminal that holds users from the start, as a config file describes it.
constexpr std::uint32_t kStocked = 15;
// An old terminal on a serial line.
constexpr std::uint32_t kOnSerialLine = 16;
// Parsed in initTestCase: 25 generated users with two fingerprints each, which is why
// configuredUsers expects 50 fingerprints; generate may not exceed capacity, as the 31-over-30
// case in configuredUsers shows.
constexpr char kStockedConfig[] = R"({"terminals": [{"serial": 15, "model": "HY20",
    "userList": {"generate": 25, "fingerprints": 2, "capacity": 30}}]})";

// Collects the session's result lines with their first 21 characters dropped, so tests compare
// only the text that follows, such as "14[T14]获取终端型号失败".
class Lines : public terminal::ResultLog {
public:
    void appendResultLine(const QString& line) override { lines << line.mid(21); }
    QStringList lines;
};

// Outcome of one frame exchange: status and data are filled only when the exchange succeeded,
// while code may also be set after a failure; a code of 0 is read as "nothing arrived".
struct Reply {
    bool exchanged = false;
    std::uint8_t code = 0;
    std::uint8_t status = 0;
    QByteArray data;
};

// Builds the same person for a number every time: a password only when the number is not divisible
// by 3, a card only for odd numbers, group n%17, verify mode n%4, and 3 in the last field for
// person 1 only. For example, 6 has neither password nor card, group 6 and mode 2, while 7 has
// password "07" and card "1234567".
PersonToSend numbered(int number) {
    return PersonToSend{QString::number(number),
                        number % 3 ? QStringLiteral("0%1").arg(number) : QString(),
                        number % 2 ? QString::number(1234560 + number) : QString(),
                        QStringLiteral("职员%1").arg(number),
                        std::uint8_t(number % 17),
                        std::uint8_t(number % 4),
                        number == 1 ? 3 : 1};
}

// EncodeUserRecord returns a variant; std::get throws if it does not hold bytes, which stops the
// test rather than sending a wrong record.
QByteArray encoded(UserFormat format, int number) {
    return std::get<QByteArray>(EncodeUserRecord(format, numbered(number)));
}

} // namespace

// The simulator starts once for the whole run; each test takes a fresh Rig for its terminal, so
// the link and session exist only for that test.
class TestSimUsers : public QObject {
    Q_OBJECT

    // One connected terminal as an operation sees it.
    struct Rig {
        // A pseudo-terminal's path is reached as COM port 3, anything else over TCP.
        Rig(const QString& home, const QString& address, std::uint32_t serial)
            : ports(address.startsWith(QStringLiteral("/dev/")) ? QMap<int, QString>{{3, address}}
                                                                : QMap<int, QString>{}),
              link(settingsFor(ports), link::PortDirectory(ports, {}),
                   std::make_shared<link::FrameLog>(home)) {
            // The terminal item carries the serial as its number and id and "T<serial>" as its
            // name; that name appears in logged lines such as "14[T14]…".
            item.record.clientNumber = QString::number(serial);
            item.record.clientid = QString::number(serial);
            item.record.clientName = QStringLiteral("T%1").arg(serial);
            auto& machine = link.machineInfo();
            machine.TerminalNo = int(serial);
            machine.SerialNo = serial;
            machine.Name = item.record.clientName;
            // Transport and address must agree with the ports map: a serial terminal is addressed
            // as "3", the same key under which its device path was placed.
            machine.LinkMode = ports.isEmpty() ? link::Transport::Tcp : link::Transport::Serial;
            machine.Address = ports.isEmpty() ? address : QStringLiteral("3");
            // The result is kept rather than checked here, because a constructor cannot fail the
            // test; rig() aborts when it is false.
            connected = link.ConnectTerminal();
        }
        // Each test's Rig disconnects on destruction, so the next test connects to its terminal
        // afresh.
        ~Rig() { link.DisconnectTerminal(); }
        // Static because it runs inside the member initializer list, before the Rig is fully
        // built; it copies the fast test settings and adds only the serial ports.
        static link::LinkSettings settingsFor(const QMap<int, QString>& ports) {
            auto settings = test::fastSettings();
            settings.serialPorts = ports;
            return settings;
        }

        // Builds the request with the fixture's helper for this link, so every test talks through
        // the program's own framing and exchange code.
        Reply exchange(std::uint8_t command, const QByteArray& data = {}) {
            protocol::ReplyFrame reply;
            Reply answer;
            answer.exchanged = link.ExchangeFrame(test::requestFor(link, command, data), reply);
            // A failed exchange may still have left a reply code in the buffer, which allows a
            // repeat.
            answer.code = reply.constData()[5];
            // On success the whole answer is replaced by the decoded frame; after a failure only
            // the raw code survives, which damagedBlocksCanBeAskedAgain uses to tell "damaged"
            // from "nothing".
            if (answer.exchanged)
                answer = {true, reply.code(), reply.status(), reply.data().toByteArray()};
            return answer;
        }
        // Reads the counts in a single exchange; tests use it before and after writes to see what
        // the terminal stored.
        protocol::RecordCounts counts() {
            return *protocol::DecodeRecordCounts(
                exchange(protocol::Command::ReadRecordCounts).data);
        }
        // Writes users first..last in blocks of 12, as a restore does.
        void writeUsers(UserFormat format, int first, int last) {
            // Worked example: first 1 and last 25 give blocks 1–12, 13–24 and 25–25, each sent as
            // its own write.
            for (int start = first; start <= last; start += kMaxUsersPerBlock) {
                std::vector<QByteArray> records;
                for (int n = start; n <= std::min(last, start + kMaxUsersPerBlock - 1); ++n)
                    records.push_back(encoded(format, n));
                const Reply reply = exchange(WriteUsersCommand(format), EncodeUserBlock(records));
                // Every block must be accepted with status 0; a refused block fails the check.
                QCOMPARE(reply.status, std::uint8_t(0));
            }
        }

        // Declared before link on purpose: members are built in declaration order, and link's
        // initializer reads ports.
        QMap<int, QString> ports;
        link::TerminalLink link;
        app::TerminalItem item;
        Lines results;
        std::atomic<bool> running{true};
        // The session holds link, item, results and running, so all four are declared above it and
        // are built first.
        terminal::TerminalSession session{link, item, results, running};
        bool connected = false;
    };

    // The index assumes endpoints come in serial order 11–16, which holds because initTestCase
    // appends the configs in that order. Each rig empties the user list, except on the stocked
    // terminal, and clears recorded commands, so a test counts only its own requests.
    std::unique_ptr<Rig> rig(std::uint32_t serial) {
        const int index = int(serial - kTerminals[0].serial);
        m_simulator->updateState(serial, [serial](sim::SimTerminalState& state) {
            if (serial != kStocked)
                state.userList = {};
            state.receivedCommands.clear();
        });
        auto made =
            std::make_unique<Rig>(m_home.path(), m_simulator->endpoints()[index].address, serial);
        if (!made->connected)
            qFatal("cannot reach terminal %u", serial);
        return made;
    }

    QTemporaryDir m_home;
    std::unique_ptr<sim::Simulator> m_simulator;

private slots:
    // The order of the configs here fixes the endpoint indexes that rig() relies on: the four
    // terminals from kTerminals, then the stocked terminal, then the serial-line terminal.
    void initTestCase() {
        QList<sim::TerminalConfig> configs;
        for (const TerminalSetup& setup : kTerminals) {
            auto config = test::simTerminal(setup.serial, sim::Transport::Tcp);
            config.model = QString::fromLatin1(setup.model);
            config.firmware = QString::fromLatin1(setup.firmware);
            config.counts = {120, 215, 7, 33};
            configs << config;
        }
        // Only terminal 14, the last of the four, refuses; formatSelection and templateTransfers
        // expect its failures.
        configs.last().faults.refuseStatus = 1;
        const sim::SimConfig stocked = sim::ParseSimConfig(kStockedConfig);
        QVERIFY2(stocked.ok(), qPrintable(stocked.error));
        configs << stocked.terminals;
        auto serialLine = test::simTerminal(kOnSerialLine, sim::Transport::Pty);
        serialLine.firmware = QStringLiteral("V1.52 7F");
        // The serial-line terminal starts with the same configured counts as terminal 11, so
        // usersTravelInBlocks sees 120 users before writing on either one.
        serialLine.counts = configs.first().counts;
        configs << serialLine;
        m_simulator = std::make_unique<sim::Simulator>(configs);
        QString error;
        QVERIFY2(m_simulator->start(&error), qPrintable(error));
    }

    // Each row gives a terminal, the expected outcome and how many firmware reads
    // (ReadTerminalInfo requests) the selection may send: the XHY20Z model settles the format with
    // none, and the refused model read stops before any.
    void formatSelection_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<QString>("format"); // "27", "30" or "failed"
        QTest::addColumn<int>("versionReads");
        QTest::newRow("old firmware") << std::uint32_t(11) << "27" << 1;
        QTest::newRow("model with HY, firmware not asked") << std::uint32_t(12) << "30" << 0;
        QTest::newRow("firmware 1.53") << std::uint32_t(13) << "30" << 1;
        QTest::newRow("model read refused") << std::uint32_t(14) << "failed" << 0;
    }
    // The log must stay empty on success and hold exactly one line on failure; the simulator's
    // record of received commands shows whether the firmware was asked.
    void formatSelection() {
        QFETCH(std::uint32_t, serial);
        QFETCH(QString, format);
        QFETCH(int, versionReads);
        auto r = rig(serial);
        const auto selected = SelectUserFormat(r->session);
        QCOMPARE(selected ? QString(*selected == k27 ? "27" : "30") : QString("failed"), format);
        QCOMPARE(r->results.lines,
                 selected ? QStringList() : QStringList{QStringLiteral("14[T14]获取终端型号失败")});
        int asked = 0;
        const auto state = m_simulator->state(serial);
        for (const auto& request : state->receivedCommands)
            asked += request.command == protocol::Command::ReadTerminalInfo ? 1 : 0;
        QCOMPARE(asked, versionReads);
    }

    // 25 users go in as 12, 12 and 1 and come back the same way, first block with mode 1.
    void usersTravelInBlocks_data() {
        QTest::addColumn<std::uint32_t>("serial");
        QTest::addColumn<UserFormat>("format");
        QTest::newRow("27-byte records") << std::uint32_t(11) << k27;
        QTest::newRow("30-byte records") << std::uint32_t(12) << k30;
        QTest::newRow("27-byte records on a serial line") << kOnSerialLine << k27;
    }
    // Reads back with FirstBlock and then NextBlock, expecting the users in write order with every
    // field intact, before trying a repeat and the other format.
    void usersTravelInBlocks() {
        QFETCH(std::uint32_t, serial);
        QFETCH(UserFormat, format);
        auto r = rig(serial);
        QCOMPARE(r->counts().UserCount, 120); // configured until users are written
        r->writeUsers(format, 1, 25);
        const auto counts = r->counts();
        QCOMPARE(counts.UserCount, 25);
        QCOMPARE(counts.PasswordCount, 17); // numbers not divisible by 3
        QCOMPARE(counts.CardCount, 13);     // odd numbers
        QCOMPARE(counts.FingerprintCount, 0);

        std::vector<MemUser> read;
        QList<int> sizes;
        // Worked counts: min(12, 25 − 12·block) gives 12, 12 and 1, the sizes the check below
        // expects.
        for (int block = 0; block < 3; ++block) {
            const auto mode = block == 0 ? UserRead::FirstBlock : UserRead::NextBlock;
            const int count = std::min(12, 25 - 12 * block);
            const Reply reply = r->exchange(ReadUsersCommand(format),
                                            EncodeUserReadRequest(mode, std::uint8_t(count)));
            // A reply must carry the code paired with the read command, not just any reply code.
            QCOMPARE(reply.code, protocol::ReplyCodeFor(ReadUsersCommand(format)));
            QCOMPARE(reply.status, std::uint8_t(0));
            const auto users = DecodeUserBlock(format, reply.data);
            sizes << int(users.size());
            read.insert(read.end(), users.begin(), users.end());
        }
        QCOMPARE(sizes, (QList<int>{12, 12, 1}));
        for (int n = 1; n <= 25; ++n) {
            const MemUser& user = read[std::size_t(n - 1)];
            const PersonToSend sent = numbered(n);
            QCOMPARE(user.Ucode, std::uint64_t(n));
            QCOMPARE(user.Upwd, sent.password);
            QCOMPARE(user.UCardNo, sent.card);
            QCOMPARE(user.Uname, sent.name);
            QCOMPARE(user.Ugroup, int(sent.group));
            QCOMPARE(user.Uattmode, int(sent.verifyMode));
            QCOMPARE(user.UAuth, n == 1 ? 3 : 1);
        }
        // The last block again, after a reply that did not arrive whole.
        const Reply again = r->exchange(ReadUsersCommand(format),
                                        EncodeUserReadRequest(UserRead::SameBlockAgain, 1));
        QCOMPARE(DecodeUserBlock(format, again.data).at(0).Ucode, std::uint64_t(25));
        // The other format's commands are unknown to this terminal.
        const UserFormat other = format == k27 ? k30 : k27;
        // The request uses raw mode 1 and count 12; the 0xFF status shows a terminal speaks only
        // one of the two formats.
        QCOMPARE(r->exchange(ReadUsersCommand(other), EncodeUserReadRequest(1, 12)).status,
                 std::uint8_t(0xFF));
    }

    // Each step: the mode sent, then what came back: users "a-b", "damaged" (a reply code
    // arrived but the frame was bad) or "nothing".
    void damagedBlocksCanBeAskedAgain_data() {
        QTest::addColumn<int>("answeredFirst");
        QTest::addColumn<int>("damaged");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("first block damaged once")
            << 0 << 1 << 0 << QStringList{"1 damaged", "16 1-12", "0 13-24"};
        QTest::newRow("second block damaged three times")
            << 1 << 3 << 0 << QStringList{"1 1-12",     "0 damaged", "16 damaged",
                                          "16 damaged", "16 13-24",  "0 25-25"};
        QTest::newRow("unanswered block") << 0 << 0 << 1 << QStringList{"1 nothing", "1 1-12"};
    }
    void damagedBlocksCanBeAskedAgain() {
        QFETCH(int, answeredFirst);
        QFETCH(int, damaged);
        QFETCH(int, unanswered);
        QFETCH(QStringList, steps);
        auto r = rig(12);
        r->writeUsers(k30, 1, 25);
        sim::FaultPlan faults;
        faults.userReadsBeforeFault = answeredFirst;
        faults.badCrcUserReads = damaged;
        faults.silentUserReads = unanswered;
        m_simulator->setFaults(12, faults);
        QStringList seen;
        for (const QString& step : steps) {
            // The mode is the number before the first space of a step; each step asks for up to 12
            // users.
            const auto mode = std::uint8_t(step.section(u' ', 0, 0).toInt());
            const Reply reply =
                r->exchange(protocol::Command::ReadUsers30, EncodeUserReadRequest(mode, 12));
            QString outcome =
                reply.code == 0 ? QStringLiteral("nothing") : QStringLiteral("damaged");
            // "none" would mean an accepted reply with an empty block, which no row expects, so it
            // fails the comparison.
            if (reply.exchanged) {
                const auto users = DecodeUserBlock(k30, reply.data);
                outcome =
                    users.empty()
                        ? QStringLiteral("none")
                        : QStringLiteral("%1-%2").arg(users.front().Ucode).arg(users.back().Ucode);
            }
            seen << QStringLiteral("%1 %2").arg(mode).arg(outcome);
        }
        // Faults are cleared before comparing, because rig() does not reset them and a failed
        // comparison would leave them active for later tests on terminal 12.
        m_simulator->setFaults(12, {});
        QCOMPARE(seen, steps);
    }

    // A full terminal still takes changes to its users: of users 1, 9, 2 and 10 it keeps the
    // first and third.
    void fullTerminalAnswersAMask() {
        auto r = rig(13);
        r->writeUsers(k30, 1, 8);
        m_simulator->updateState(13,
                                 [](sim::SimTerminalState& state) { state.userList.capacity = 8; });
        const StoredMask mask = SendUserBatch(
            r->session, k30, {encoded(k30, 1), encoded(k30, 9), encoded(k30, 2), encoded(k30, 10)});
        QCOMPARE(int(mask.kind), int(StoredMask::Kind::Mask));
        QCOMPARE(mask.mask, std::uint16_t(0x0005));
        QCOMPARE(r->counts().UserCount, 8);

        // A batch in which nothing can be stored reports BatchFailed, not an empty mask, while a
        // batch holding only an existing user reports AllStored.
        const StoredMask refused = SendUserBatch(r->session, k30, {encoded(k30, 9)});
        QCOMPARE(int(refused.kind), int(StoredMask::Kind::BatchFailed));
        QCOMPARE(int(SendUserBatch(r->session, k30, {encoded(k30, 3)}).kind),
                 int(StoredMask::Kind::AllStored));
    }

    // Checks the counts and records that the stocked config generates, then shows that its
    // template reads use finger number 2 for generated template index 1.
    void configuredUsers() {
        auto r = rig(kStocked);
        const auto counts = r->counts();
        QCOMPARE(counts.UserCount, 25);
        QCOMPARE(counts.FingerprintCount, 50);
        QCOMPARE(counts.PasswordCount, 12);
        QCOMPARE(counts.CardCount, 25);
        const Reply block = r->exchange(protocol::Command::ReadUsers30,
                                        EncodeUserReadRequest(UserRead::FirstBlock, 12));
        const MemUser seventh = DecodeUserBlock(k30, block.data).at(6);
        QCOMPARE(seventh.Ucode, std::uint64_t(7));
        QCOMPARE(seventh.UCardNo, QStringLiteral("100007"));
        QCOMPARE(seventh.UFP2, 3);
        const Reply second =
            r->exchange(protocol::Command::ReadTemplate, EncodeTemplateReadRequest(7, 2));
        QCOMPARE(second.data, sim::GeneratedTemplate(7, 1));
        QVERIFY(second.data != sim::GeneratedTemplate(7, 0));

        const auto tooMany = sim::ParseSimConfig(
            R"({"terminals": [{"serial": 1, "userList": {"generate": 31, "capacity": 30}}]})");
        QCOMPARE(tooMany.error,
                 QStringLiteral("terminal 1 userList: \"generate\" is more than the \"capacity\""));
    }

    // Templates between terminals and the template files, through the session.
    void templateTransfers() {
        const QString folder = m_home.path() + u'/';
        QVERIFY(QDir(folder).mkpath(QStringLiteral("Template")));
        auto stocked = rig(kStocked);
        QVERIFY(DownloadTemplate(stocked->session, folder, 7, 2));
        QCOMPARE(ReadTemplateFile(TemplateFilePath(folder, 7, 1)),
                 std::optional(sim::GeneratedTemplate(7, 1)));
        QVERIFY(!QFile::exists(TemplateFilePath(folder, 7, 0)));

        auto plain = rig(11);
        plain->writeUsers(k27, 1, 2);
        // User 2 has no template on this terminal; the download still succeeds but writes no file.
        QVERIFY(DownloadTemplate(plain->session, folder, 2, 1)); // not enrolled: no file
        QVERIFY(!QFile::exists(TemplateFilePath(folder, 2, 0)));
        // The file of user 7 goes to user 2 of the other terminal.
        QVERIFY(QFile::copy(TemplateFilePath(folder, 7, 1), TemplateFilePath(folder, 2, 1)));
        QVERIFY(UploadTemplate(plain->session, folder, 2, 2));
        // users.at(1) is user 2, the second one written, and it now holds template index 1, the
        // generated template copied from user 7.
        QCOMPARE(m_simulator->state(11)->userList.users.at(1).templates[1],
                 sim::GeneratedTemplate(7, 1));
        // Nothing on file for user 1: done without a word to the terminal.
        QVERIFY(UploadTemplate(plain->session, folder, 1, 1));
        // Only the upload for user 2 reached the terminal; rig() cleared earlier commands, so the
        // count is exactly 1.
        const auto heard = m_simulator->state(11)->receivedCommands;
        QCOMPARE(std::count_if(heard.begin(), heard.end(),
                               [](const protocol::Request& request) {
                                   return request.command == protocol::Command::WriteTemplate;
                               }),
                 1);
        // A template for a number the terminal does not know is refused.
        QVERIFY(QFile::copy(TemplateFilePath(folder, 7, 1), TemplateFilePath(folder, 9, 0)));
        // The file exists, but the plain terminal knows only users 1 and 2, so the upload fails.
        QVERIFY(!UploadTemplate(plain->session, folder, 9, 1));

        // Terminal 14 refuses, so the download writes no file and the upload reports failure even
        // though file 2_1 exists.
        auto refusing = rig(14);
        QVERIFY(!DownloadTemplate(refusing->session, folder, 7, 1));
        QVERIFY(!QFile::exists(TemplateFilePath(folder, 7, 0)));
        QVERIFY(!UploadTemplate(refusing->session, folder, 2, 2));
        // A delete counts as done whatever the status, here a refusal.
        QVERIFY(DeleteTerminalUser(refusing->session, 2));
        // The plain terminal really removes user 2, leaving only user 1.
        QVERIFY(DeleteTerminalUser(plain->session, 2));
        QCOMPARE(m_simulator->state(11)->userList.users.size(), 1);
    }

    // Writes a template through raw frames, reads it back, checks how the user record and counts
    // reflect it, then deletes the user and checks that the template is gone.
    void templatesAndDeletion() {
        auto r = rig(11);
        r->writeUsers(k27, 1, 3);
        QByteArray fingerprint(kTemplateSize, '\0');
        for (int i = 0; i < kTemplateSize; ++i)
            fingerprint[i] = char(0xC0 + i % 32); // 0xC0 and 0xDB among them
        QCOMPARE(r->exchange(protocol::Command::WriteTemplate,
                             EncodeTemplateWriteRequest(2, 2, fingerprint))
                     .status,
                 std::uint8_t(0));
        // No template for a person the terminal does not know.
        QCOMPARE(r->exchange(protocol::Command::WriteTemplate,
                             EncodeTemplateWriteRequest(77, 1, fingerprint))
                     .status,
                 std::uint8_t(1));

        const Reply found =
            r->exchange(protocol::Command::ReadTemplate, EncodeTemplateReadRequest(2, 2));
        // InterpretTemplateReadReply maps status and data to a kind; here status 0 with data
        // yields the bytes exactly as written.
        const TemplateReply got = InterpretTemplateReadReply(found.status, found.data);
        QCOMPARE(int(got.kind), int(TemplateReply::Kind::Template));
        QCOMPARE(got.templateBytes, fingerprint);
        const Reply missing =
            r->exchange(protocol::Command::ReadTemplate, EncodeTemplateReadRequest(2, 1));
        // Status 2 is the reply for a finger with nothing stored, and the interpreter turns it
        // into NoTemplate.
        QCOMPARE(missing.status, std::uint8_t(2));
        QCOMPARE(int(InterpretTemplateReadReply(missing.status, missing.data).kind),
                 int(TemplateReply::Kind::NoTemplate));

        const Reply listed = r->exchange(protocol::Command::ReadUsers27,
                                         EncodeUserReadRequest(UserRead::FirstBlock, 3));
        QList<int> enrolled;
        for (const MemUser& user : DecodeUserBlock(k27, listed.data))
            enrolled << user.UFP2;
        // Only user 2 shows a non-zero value, matching the single stored template counted below.
        QCOMPARE(enrolled, (QList<int>{0, 2, 0}));
        QCOMPARE(r->counts().FingerprintCount, 1);

        QCOMPARE(r->exchange(protocol::Command::DeleteUser, EncodeDeleteUserRequest(2)).code,
                 std::uint8_t(0xCC));
        const auto counts = r->counts();
        // Deleting user 2 also drops its fingerprint from the counts, and a later read of it gets
        // status 2.
        QCOMPARE(counts.UserCount, 2);
        QCOMPARE(counts.FingerprintCount, 0);
        QCOMPARE(
            r->exchange(protocol::Command::ReadTemplate, EncodeTemplateReadRequest(2, 2)).status,
            std::uint8_t(2));
    }
};

// Uses QTEST_GUILESS_MAIN since the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestSimUsers)
#include "test_sim_users.moc"
