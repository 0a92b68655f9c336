// The bytes of the terminal settings commands: parameter blocks, network block, bell slots,
// door time zones and groups, status list and messages, and what is refused before sending.
#include "ParameterSets.h"
#include "protocol/HexText.h"
#include "settings/BellSchedule.h"
#include "settings/DoorAccess.h"
#include "settings/NetworkBlock.h"
#include "settings/StatusList.h"
#include "settings/TerminalMessages.h"
#include "settings/TerminalParameters.h"

#include <QtTest>

using namespace tavrel;
using namespace tavrel::settings;

Q_DECLARE_METATYPE(tavrel::settings::TerminalParameters)
Q_DECLARE_METATYPE(tavrel::settings::ParameterField)
Q_DECLARE_METATYPE(tavrel::settings::NetworkChanges)
Q_DECLARE_METATYPE(tavrel::settings::NetworkField)

namespace {

// Parses spaced or unspaced hex text into bytes and dereferences the parse result without checking
// it, so every literal passed here must be valid hex.
QByteArray Hex(const char* text) {
    return *protocol::ParseHexBytes(QString::fromLatin1(text));
}

// Renders an encoder's result as spaced hex text, or as the word "refused" when the variant holds
// the refusal type, so a single string column can state either outcome.
template <typename Refusal>
QString HexOf(const std::variant<QByteArray, Refusal>& encoded) {
    return std::holds_alternative<QByteArray>(encoded)
               ? protocol::HexBytes(std::get<QByteArray>(encoded))
               : QStringLiteral("refused");
}

// Encodes text with Qt's GBK codec; the expected status names and message bodies below are built
// this way.
QByteArray Gbk(const QString& text) {
    return QStringEncoder("GBK").encode(text);
}

// A terminal's network block with every field distinct from the next.
const QByteArray kNetworkRead = Hex("C0 A8 01 C9 FF FF FF 00 00 1A 2B 3C 4D 5E C0 A8 01 01 "
                                    "C0 A8 01 0A 7A 1F 90 55 99");

} // namespace

// Each test pairs a settings encoder with its decoder and checks exact bytes, round trips and the
// inputs that are refused before anything is sent.
class TestSettingsPayloads : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a parameter set and the expected hex of both blocks: 10 bytes for block 1 and
    // 15 for block 2.
    void parameterBlocks_data() {
        QTest::addColumn<TerminalParameters>("parameters");
        QTest::addColumn<QString>("block1");
        QTest::addColumn<QString>("block2");

        // The password 123 appears in block 1 as 00 7B, since 0x7B is 123.
        TerminalParameters p = FileDefaultParameters();
        p.password = QStringLiteral("123");
        QTest::newRow("password 123, file defaults")
            << p << "30 00 7B 0A 03 FF 00 FF FF FF"
            << "01 FF 00 00 00 01 00 05 00 03 E8 05 FF FF FF";

        // "001234" is read as the number 1234, so it is sent as 04 D2, and the leading zeros add
        // nothing.
        p = ButtonDefaultParameters();
        p.password = QStringLiteral("001234");
        QTest::newRow("leading zeros count as digits, defaults button")
            << p << "60 04 D2 0A 03 FF 00 FF FF FF"
            << "01 FF 01 00 00 01 00 05 00 03 E8 00 FF FF FF";

        p = test::MaximumParameters();
        QTest::newRow("every field at its maximum")
            << p << "6F 42 3F FA 05 FF 21 FF FF FF"
            << "02 FE 02 01 01 00 01 0F 00 13 88 FA FF FF FF";

        // A default-constructed set encodes an empty password as 00 00 and each unset optional
        // field as FF.
        p = {};
        QTest::newRow("empty fields") << p << "00 00 00 FF FF FF 00 FF FF FF"
                                      << "01 FF 00 00 00 01 00 FF FF FF FF FF FF FF FF";
    }
    // Encodes both blocks, compares them with the row, then decodes the leading bytes back and
    // expects the same parameters.
    void parameterBlocks() {
        QFETCH(TerminalParameters, parameters);
        QFETCH(QString, block1);
        QFETCH(QString, block2);
        // Both encoders return a variant, and the round trip below reads the byte arrays directly,
        // so every row in the data must be accepted.
        const auto first = EncodeParameterBlock1(parameters);
        const auto second = EncodeParameterBlock2(parameters);
        QCOMPARE(HexOf(first), block1);
        QCOMPARE(HexOf(second), block2);
        // What the terminal reports back in the same layout reads as what was written (the
        // language stays in the settings file).
        const auto decoded = DecodeParameters(std::get<QByteArray>(first).first(8),
                                              std::get<QByteArray>(second).first(12));
        // Only the first 8 bytes of block 1 and the first 12 of block 2 are passed, the length of
        // a terminal's report; the remaining FF bytes are not read back.
        QVERIFY(decoded);
        TerminalParameters expected = parameters;
        expected.language = 0;
        QCOMPARE(*decoded, expected);
    }

    // Each row moves one or two fields of the file defaults out of range and names the field
    // expected in the refusal, with the start of its message text.
    void parameterRefusals_data() {
        QTest::addColumn<TerminalParameters>("parameters");
        QTest::addColumn<ParameterField>("field");
        QTest::addColumn<QString>("label");
        const TerminalParameters base = FileDefaultParameters();
        // Copies the defaults and applies one change, so each row differs from a valid set only
        // where the row says.
        const auto with = [&base](auto change) {
            TerminalParameters p = base;
            change(p);
            return p;
        };
        QTest::newRow("sleep 251") << with([](auto& p) { p.sleepMinutes = 251; })
                                   << ParameterField::SleepTime << "休眠时间(0-250 分钟)";
        QTest::newRow("sleep -1") << with([](auto& p) { p.sleepMinutes = -1; })
                                  << ParameterField::SleepTime << "休眠时间(0-250 分钟)";
        QTest::newRow("volume 6") << with([](auto& p) { p.volume = 6; }) << ParameterField::Volume
                                  << "音量(0-5)";
        QTest::newRow("record alarm 5001") << with([](auto& p) { p.recordAlarm = 5001; })
                                           << ParameterField::RecordAlarm << "记录报警阈值(0-5000)";
        QTest::newRow("lock delay 16") << with([](auto& p) { p.lockSeconds = 16; })
                                       << ParameterField::LockDelay << "锁控延时(0-15 秒)";
        QTest::newRow("Wiegand area 255") << with([](auto& p) { p.wiegandArea = 255; })
                                          << ParameterField::WiegandArea << "固定韦根区号(0-254)";
        QTest::newRow("repeat interval 251")
            << with([](auto& p) { p.repeatMinutes = 251; }) << ParameterField::RepeatInterval
            << "重复考勤的时间间隔(0-250 分钟)";
        // The password is limited to six digits, so "1000000" is refused even though it is a
        // number.
        QTest::newRow("seven-digit password")
            << with([](auto& p) { p.password = QStringLiteral("1000000"); })
            << ParameterField::Password << "通讯密码(0-999999)";
        QTest::newRow("password not digits")
            << with([](auto& p) { p.password = QStringLiteral("12a"); }) << ParameterField::Password
            << "通讯密码(0-999999)";
        // Date format 3 is refused, and its message carries no range in the label.
        QTest::newRow("date format 3") << with([](auto& p) { p.dateFormat = 3; })
                                       << ParameterField::DateFormat << "日期显示格式";
        // With both lock delay and volume out of range, only the first field in dialog order is
        // reported, and that field is Volume.
        QTest::newRow("first of two in dialog order") << with([](auto& p) {
            p.lockSeconds = 16;
            p.volume = 9;
        }) << ParameterField::Volume << "音量(0-5)";
    }
    // The check and both encoders must agree, so a refused set never yields either block.
    void parameterRefusals() {
        QFETCH(TerminalParameters, parameters);
        QFETCH(ParameterField, field);
        QFETCH(QString, label);
        // CheckParameters returns nullopt for a valid set; here it must name exactly the row's
        // field.
        QCOMPARE(CheckParameters(parameters), std::optional(ParameterRefusal{field}));
        QCOMPARE(HexOf(EncodeParameterBlock1(parameters)), QStringLiteral("refused"));
        QCOMPARE(HexOf(EncodeParameterBlock2(parameters)), QStringLiteral("refused"));
        // Only the start of the text is compared, so the message can add more after the label; the
        // failure output prints the whole text.
        QVERIFY2(ParameterRefusalText({field}).startsWith(label),
                 qPrintable(ParameterRefusalText({field})));
    }

    void parametersReported() {
        // Empty fields as a terminal reports them, and values beyond what may be written,
        // which are shown as they are rather than changed.
        const auto p = DecodeParameters(Hex("00 00 00 FF 09 FF 21 FF"),
                                        Hex("01 FF 02 00 00 01 00 FF FF FF FF FF"));
        QVERIFY(p);
        QCOMPARE(p->password, QString());
        QCOMPARE(p->sleepMinutes, std::nullopt);
        // The reported volume 9 is kept as 9 rather than clamped, although 5 is the most that can
        // be written.
        QCOMPARE(p->volume, std::optional(9));
        QCOMPARE(p->recordAlarm, std::nullopt);
        QCOMPARE(p->lockSeconds, std::nullopt);
        QCOMPARE(p->wiegandMode, 2);
        // Because decoding keeps out-of-range values, a set read from a terminal can still fail
        // CheckParameters before it is written back.
        QCOMPARE(CheckParameters(*p), std::optional(ParameterRefusal{ParameterField::Volume}));
        // A block 1 one byte short of 8 makes decoding fail, even when block 2 has the right
        // length.
        QVERIFY(!DecodeParameters(Hex("00 00 00 FF 09 FF 21"), Hex("01 FF 02 00 00 01 00 FF FF FF "
                                                                   "FF FF")));
        // A 2-byte block 2 also fails, so both blocks must be full length.
        QVERIFY(!DecodeParameters(Hex("00 00 00 FF 09 FF 21 FF"), Hex("01 FF")));
    }

    // kNetworkRead is 27 bytes: IP at bytes 0–3, mask at 4–7, MAC at 8–13, gateway at 14–17,
    // server at 18–21, and the port 1F 90 at bytes 23–24.
    void networkBlockShown() {
        const auto block = NetworkBlock::Decode(kNetworkRead);
        QVERIFY(block);
        QCOMPARE(block->ipAddress(), QStringLiteral("192.168.1.201"));
        QCOMPARE(block->subnetMask(), QStringLiteral("255.255.255.0"));
        // The MAC is shown as six upper-case hex pairs joined by hyphens.
        QCOMPARE(block->macAddress(), QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(block->gateway(), QStringLiteral("192.168.1.1"));
        QCOMPARE(block->serverAddress(), QStringLiteral("192.168.1.10"));
        // The bytes 1F 90 are read big-endian, giving 0x1F90, which is 8080.
        QCOMPARE(block->port(), 8080);
        // Dropping the final byte leaves 26 bytes, which fails to decode, so all 27 bytes are
        // required.
        QVERIFY(!NetworkBlock::Decode(kNetworkRead.first(26)));
    }

    // Each row applies address changes to the decoded kNetworkRead and gives the full 27 bytes
    // expected to be sent.
    void networkBlockWritten_data() {
        QTest::addColumn<NetworkChanges>("changes");
        QTest::addColumn<QString>("sent");
        NetworkChanges changes;
        // With no changes, the port bytes still become 13 92 in place of 1F 90, and byte 25
        // becomes 00 in place of 55; every other byte is copied from what was read.
        QTest::newRow("nothing ticked: only the port and byte 25")
            << changes
            << "C0 A8 01 C9 FF FF FF 00 00 1A 2B 3C 4D 5E C0 A8 01 01 C0 A8 01 0A 7A 13 92 00 99";
        // Only bytes 0–3 change, to 0A 00 00 07.
        changes.ipAddress = QStringLiteral("10.0.0.7");
        QTest::newRow("IP only")
            << changes
            << "0A 00 00 07 FF FF FF 00 00 1A 2B 3C 4D 5E C0 A8 01 01 C0 A8 01 0A 7A 13 92 00 99";
        // The changes carry over from the previous row, so this row sets all four addresses; the
        // MAC bytes stay as read because no change can name them.
        changes.gateway = QStringLiteral("10.0.0.1");
        changes.subnetMask = QStringLiteral("255.0.0.0");
        changes.serverAddress = QStringLiteral("10.0.0.2");
        QTest::newRow("every address, MAC kept")
            << changes
            << "0A 00 00 07 FF 00 00 00 00 1A 2B 3C 4D 5E 0A 00 00 01 0A 00 00 02 7A 13 92 00 99";
    }
    // The decoded block is dereferenced directly, which relies on kNetworkRead being well formed;
    // networkBlockShown checks that.
    void networkBlockWritten() {
        QFETCH(NetworkChanges, changes);
        QFETCH(QString, sent);
        QCOMPARE(HexOf(EncodeNetworkBlock(*NetworkBlock::Decode(kNetworkRead), changes)), sent);
    }

    // Each row gives the four optional address texts and the field the refusal must name.
    void networkRefusals_data() {
        QTest::addColumn<NetworkChanges>("changes");
        QTest::addColumn<NetworkField>("field");
        // A null pointer becomes nullopt, meaning the field is left unticked and unchecked, while
        // any text, even an invalid one, is checked.
        const auto with = [](const char* ip, const char* gateway, const char* mask,
                             const char* server) {
            const auto text = [](const char* t) {
                return t ? std::optional(QString::fromLatin1(t)) : std::nullopt;
            };
            return NetworkChanges{text(ip), text(gateway), text(mask), text(server)};
        };
        QTest::newRow("octet 300")
            << with("192.168.1.300", nullptr, nullptr, nullptr) << NetworkField::IpAddress;
        QTest::newRow("all ones") << with("255.255.255.255", nullptr, nullptr, nullptr)
                                  << NetworkField::IpAddress;
        QTest::newRow("three parts")
            << with("10.0.1", nullptr, nullptr, nullptr) << NetworkField::IpAddress;
        QTest::newRow("empty part")
            << with("10..0.1", nullptr, nullptr, nullptr) << NetworkField::IpAddress;
        QTest::newRow("sign") << with("10.0.+1.1", nullptr, nullptr, nullptr)
                              << NetworkField::IpAddress;
        QTest::newRow("blank") << with(" 10.0.0.1", nullptr, nullptr, nullptr)
                               << NetworkField::IpAddress;
        QTest::newRow("gateway letters")
            << with("10.0.0.7", "a.b.c.d", nullptr, nullptr) << NetworkField::Gateway;
        // The gateway is valid here, so the refusal falls on the mask, which has an empty fourth
        // part.
        QTest::newRow("mask after a good gateway")
            << with(nullptr, "10.0.0.1", "255.255.255.", nullptr) << NetworkField::SubnetMask;
        QTest::newRow("server") << with(nullptr, nullptr, nullptr, "1.2.3.4.5")
                                << NetworkField::ServerAddress;
        // The IP and mask are both invalid, but the IP is reported, so fields are checked in the
        // order IP, gateway, mask, server, and only the first failure is returned.
        QTest::newRow("IP checked before the mask")
            << with("1.2.3.999", nullptr, "x", nullptr) << NetworkField::IpAddress;
    }
    // Each invalid change must produce a refusal for exactly the row's field rather than bytes.
    void networkRefusals() {
        QFETCH(NetworkChanges, changes);
        QFETCH(NetworkField, field);
        const auto sent = EncodeNetworkBlock(*NetworkBlock::Decode(kNetworkRead), changes);
        QVERIFY(std::holds_alternative<NetworkRefusal>(sent));
        QCOMPARE(std::get<NetworkRefusal>(sent).field, field);
    }

    // Each part is parsed as a decimal octet of at most three digits, and the address becomes 4
    // bytes.
    void dottedAddresses() {
        QCOMPARE(ParseDottedAddress(QStringLiteral("0.0.0.0")), std::optional(Hex("00000000")));
        QCOMPARE(ParseDottedAddress(QStringLiteral("255.255.255.254")),
                 std::optional(Hex("FFFFFFFE")));
        // Leading zeros are accepted while the part has no more than three digits: "009" gives 09.
        QCOMPARE(ParseDottedAddress(QStringLiteral("010.001.000.009")),
                 std::optional(Hex("0A010009")));
        // "0004" has four digits and is refused, even though its value is 4.
        QCOMPARE(ParseDottedAddress(QStringLiteral("1.2.3.0004")), std::nullopt);
        QCOMPARE(NetworkRefusalText({NetworkField::Gateway}),
                 QStringLiteral("输入的默认网关不合法！"));
    }

    // Each row gives a slot number, an "HH:mm" time and a weekday mask, with the expected 4 bytes:
    // slot, hour, minute and mask.
    void bellSlots_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("weekdays");
        QTest::addColumn<QString>("sent");
        // 07:30 in slot 5 becomes 05 07 1E 3E, where 0x1E is 30 and the mask 0x3E is passed
        // through unchanged.
        QTest::newRow("07:30 Monday to Friday") << 5 << "07:30" << 0x3E << "05 07 1E 3E";
        QTest::newRow("empty slot 30") << 30 << "00:00" << 0 << "1E 00 00 00";
        QTest::newRow("23:59 every day") << 1 << "23:59" << 0x7F << "01 17 3B 7F";
        // Hours above 23 are refused, so 24:00 is not accepted as midnight.
        QTest::newRow("24:00") << 1 << "24:00" << 0x3E << "refused";
        QTest::newRow("minute 60") << 1 << "08:60" << 0x3E << "refused";
        QTest::newRow("no colon") << 1 << "0830" << 0x3E << "refused";
        // Only the low seven bits are allowed in the mask, so 0x80 is refused; 0x7F is the largest
        // mask accepted.
        QTest::newRow("bit 7") << 1 << "08:30" << 0x80 << "refused";
        // Slots run from 1 to 30: the rows show 0 and 31 refused and 30 accepted.
        QTest::newRow("slot 0") << 0 << "08:30" << 0x3E << "refused";
        QTest::newRow("slot 31") << 31 << "08:30" << 0x3E << "refused";
    }
    // A refused slot is not decoded; an accepted one must decode from its own bytes back to the
    // same slot.
    void bellSlots() {
        QFETCH(int, slot);
        QFETCH(QString, time);
        QFETCH(int, weekdays);
        QFETCH(QString, sent);
        const BellSlot bell{slot, {time, weekdays}};
        QCOMPARE(HexOf(EncodeBellSlot(bell)), sent);
        // The round trip parses the row's expected hex rather than the encoder's output, so the
        // decoder is checked against the bytes the test states.
        if (sent != "refused")
            QCOMPARE(DecodeBellSlot(Hex(sent.toLatin1())), std::optional(bell));
    }

    // The decoder applies the same limits as the encoder (hour 24, minute 60, slots 0 and 31, bit
    // 7) and also refuses a 3-byte slot.
    void bellSlotsTheTerminalRefuses() {
        for (const char* data : {"01 18 00 3E", "01 08 3C 3E", "00 08 00 3E", "1F 08 00 3E",
                                 "01 08 00 80", "01 08 00"})
            QVERIFY2(!DecodeBellSlot(Hex(data)), data);
    }

    // Each row gives the number of entries now, the previousEnd passed to BellSlotsToWrite, and
    // the slots expected to be emptied; only the size of that list is compared.
    void bellSchedulePlan_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("previousEnd");
        QTest::addColumn<QList<int>>("emptied");
        // With 2 entries and previousEnd 4, the plan has 4 slots: slots 1–2 carry the entries, and
        // slots 3 and 4 are written empty.
        QTest::newRow("3 saved, 2 now") << 2 << 4 << QList<int>{3, 4};
        // The emptied slots stop at 30 even though previousEnd is 31.
        QTest::newRow("30 saved, 28 now") << 28 << 31 << QList<int>{29, 30};
        QTest::newRow("nothing saved, 2 now") << 2 << 1 << QList<int>{};
        // When the new list is longer than what was saved, nothing is emptied.
        QTest::newRow("2 saved, 5 now") << 5 << 3 << QList<int>{};
        QTest::newRow("30 now") << 30 << 31 << QList<int>{};
    }
    // The plan must number its slots from 1 with no gaps: the entries in list order first, then
    // the emptied slots as "00:00" with mask 0.
    void bellSchedulePlan() {
        QFETCH(int, entries);
        QFETCH(int, previousEnd);
        QFETCH(QList<int>, emptied);
        std::vector<BellEntry> list;
        for (int n = 0; n < entries; ++n)
            list.push_back({QTime(6, 0).addSecs(60 * n).toString(QStringLiteral("HH:mm")), 0x3E});
        const auto plan = BellSlotsToWrite(list, previousEnd);
        // The expected size is entries plus emptied; for example, 28 + 2 gives 30.
        QCOMPARE(int(plan.size()), entries + int(emptied.size()));
        for (int n = 0; n < int(plan.size()); ++n) {
            QCOMPARE(plan[size_t(n)].slot, n + 1);
            if (n < entries)
                QCOMPARE(plan[size_t(n)].entry, list[size_t(n)]);
            else
                QCOMPARE(plan[size_t(n)].entry, (BellEntry{QStringLiteral("00:00"), 0}));
        }
    }

    // One slot changed in a saved list (each time on Monday to Friday): the list afterwards
    // and what is sent, as "slot=HH:MM/mask"; a refused change keeps nothing.
    void bellSlotChange_data() {
        // The rows show that a change may replace a slot or append one just past the end, and that
        // emptying a slot moves every later entry down by one slot, sending each moved slot and
        // zeroing the last one used.
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("time"); // empty: the slot is emptied
        QTest::addColumn<int>("weekdays");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("sent"); // empty: refused
        const QStringList three{"07:30", "12:00", "17:30"};
        QTest::newRow("replace within")
            << three << 2 << "12:30" << 62 << QStringList{"07:30", "12:30", "17:30"}
            << QStringList{"2=12:30/62"};
        QTest::newRow("append") << three << 4 << "19:00" << 62
                                << QStringList{"07:30", "12:00", "17:30", "19:00"}
                                << QStringList{"4=19:00/62"};
        QTest::newRow("gap refused")
            << three << 5 << "19:00" << 62 << QStringList{} << QStringList{};
        // Emptying slot 2 of three sends slot 2 with the old third entry, then 3=00:00/0.
        QTest::newRow("empty the middle") << three << 2 << "" << 0 << QStringList{"07:30", "17:30"}
                                          << QStringList{"2=17:30/62", "3=00:00/0"};
        // A time with weekday mask 0 is treated like emptying the slot, so the list closes up just
        // as when the time is empty.
        QTest::newRow("no weekday empties")
            << three << 1 << "08:00" << 0 << QStringList{"12:00", "17:30"}
            << QStringList{"1=12:00/62", "2=17:30/62", "3=00:00/0"};
        QTest::newRow("empty the last")
            << three << 3 << "" << 0 << QStringList{"07:30", "12:00"} << QStringList{"3=00:00/0"};
        // Emptying slot 9, beyond the three saved entries, leaves the list unchanged but still
        // sends an empty slot 9.
        QTest::newRow("empty beyond") << three << 9 << "" << 0 << three << QStringList{"9=00:00/0"};
        QTest::newRow("first into nothing") << QStringList{} << 1 << "06:00" << 62
                                            << QStringList{"06:00"} << QStringList{"1=06:00/62"};
        // Slot 31 is refused even for emptying, since slots stop at 30.
        QTest::newRow("slot 31") << QStringList{} << 31 << "" << 0 << QStringList{}
                                 << QStringList{};
    }
    // Builds the saved list with the Monday-to-Friday mask, applies the change, and compares the
    // resulting times and the exact slots sent, in order.
    void bellSlotChange() {
        QFETCH(QStringList, saved);
        QFETCH(int, slot);
        QFETCH(QString, time);
        QFETCH(int, weekdays);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, sent);
        std::vector<BellEntry> list;
        for (const QString& entry : saved)
            list.push_back({entry, kMondayToFriday});
        // An empty time in the row becomes nullopt, which asks for the slot to be emptied.
        const auto change = ChangeBellSlot(
            list, slot, time.isEmpty() ? std::nullopt : std::optional(BellEntry{time, weekdays}));
        // A refusal leaves no change at all; the row marks it with an empty sent list.
        QCOMPARE(change.has_value(), !sent.isEmpty());
        if (!change)
            return;
        QStringList keptTimes;
        for (const BellEntry& entry : change->entries) {
            QCOMPARE(entry.weekdays, int(kMondayToFriday));
            keptTimes << entry.time;
        }
        QCOMPARE(keptTimes, kept);
        QStringList sentSlots;
        for (const BellSlot& written : change->toSend)
            sentSlots << QStringLiteral("%1=%2/%3")
                             .arg(written.slot)
                             .arg(written.entry.time)
                             .arg(written.entry.weekdays);
        QCOMPARE(sentSlots, sent);
    }

    // A zone is encoded as 29 bytes: the zone number, then 4 bytes per day for 7 days (start hour,
    // start minute, end hour, end minute), with unset days left as zeros.
    void doorTimeZone() {
        DoorTimeZone zone;
        zone.zone = 3;
        zone.days[0] = {QTime(8, 0, 45), QTime(18, 30)};
        // 08:00:45 to 18:30 gives 08 00 12 1E, where 0x12 is 18 and 0x1E is 30.
        QCOMPARE(HexOf(EncodeDoorTimeZone(zone)),
                 protocol::HexBytes(Hex("03 08 00 12 1E") + QByteArray(24, '\0')));
        // Day 6 occupies bytes 25–28, the last 4 of the 29, so 23:59 to 00:01 appears as 17 3B 00
        // 01.
        zone.days[6] = {QTime(23, 59), QTime(0, 1)};
        const QByteArray sent = std::get<QByteArray>(EncodeDoorTimeZone(zone));
        QCOMPARE(protocol::HexBytes(sent.sliced(25)), QStringLiteral("17 3B 00 01"));
        zone.days[0].start = QTime(8, 0); // seconds do not travel
        QCOMPARE(DecodeDoorTimeZone(sent), std::optional(zone));
        // Zone numbers 0 and 33 are refused.
        for (const int number : {0, 33}) {
            zone.zone = number;
            QCOMPARE(HexOf(EncodeDoorTimeZone(zone)), QStringLiteral("refused"));
        }
    }

    // A group is 5 bytes: the group number, then four time-zone numbers, where 0 leaves a position
    // unused.
    void doorGroups_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("zones");
        QTest::addColumn<QString>("sent");
        // The unused positions may come before a used one, and the zone numbers keep their
        // positions.
        QTest::newRow("only the second list chosen")
            << 4 << QList<int>{0, 5, 0, 0} << "04 00 05 00 00";
        QTest::newRow("full group 16") << 16 << QList<int>{1, 32, 7, 2} << "10 01 20 07 02";
        // Group 1 is refused, as is 17, while groups 4 and 16 are accepted.
        QTest::newRow("group 1") << 1 << QList<int>{1, 0, 0, 0} << "refused";
        QTest::newRow("group 17") << 17 << QList<int>{1, 0, 0, 0} << "refused";
        // A zone number above 32 is refused inside a group just as it is for a time zone.
        QTest::newRow("zone 33") << 2 << QList<int>{33, 0, 0, 0} << "refused";
    }
    // An accepted group must decode from its expected bytes back to the same group.
    void doorGroups() {
        QFETCH(int, group);
        QFETCH(QList<int>, zones);
        QFETCH(QString, sent);
        const DoorGroup door{group, {zones[0], zones[1], zones[2], zones[3]}};
        QCOMPARE(HexOf(EncodeDoorGroup(door)), sent);
        if (sent != "refused")
            QCOMPARE(DecodeDoorGroup(Hex(sent.toLatin1())), std::optional(door));
    }

    // The list is 161 bytes: a count byte, then 160 bytes of name slots of 10 bytes each, as the
    // rows below trace.
    void statusListSent_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("names"); // the slots' 160 bytes, trailing zeros left out
        QStringList defaults;
        // A status still showing its own number counts as unnamed.
        for (int s = 0; s < kStatusCount; ++s)
            defaults << QString::number(s);
        // With every status at its number, the count is 0 and all 160 name bytes are zero.
        QTest::newRow("nothing named") << defaults << 0 << QByteArray();
        QStringList texts = defaults;
        texts[0] = QStringLiteral("ABCDEFGHIJKL");
        texts[1] = QStringLiteral("上班签到打卡");
        texts[3] = QStringLiteral("named, but after a gap");
        // The 12-letter name is cut to 10 bytes, the Chinese name is cut to the 5 characters that
        // fit in 10 GBK bytes, and texts[2] still at its number stops the count at 2, so the name
        // in texts[3] is not sent.
        QTest::newRow("12-byte name, cut Chinese name, gap")
            << texts << 2 << QByteArray("ABCDEFGHIJ") + Gbk(QStringLiteral("上班签到打"));
        texts = defaults;
        // "A" plus four characters is 9 bytes; a fifth character would need bytes 10 and 11, so it
        // is dropped rather than split.
        texts[0] = QStringLiteral("A上班签到打卡");
        QTest::newRow("no half character") << texts << 1 << Gbk(QStringLiteral("A上班签到"));
        texts = defaults;
        for (int s = 0; s < 5; ++s)
            texts[s] = QStringLiteral("S%1").arg(s);
        texts[6] = QStringLiteral("S6");
        QByteArray five;
        for (int s = 0; s < 5; ++s)
            five += QByteArray("S") + QByteArray::number(s) + QByteArray(8, '\0');
        // The count stops at texts[5], still showing its number, so "S6" is not sent; each of the
        // five names is 2 bytes followed by 8 zero bytes.
        QTest::newRow("status 5 left at its number") << texts << 5 << five;
        // An empty text stops the count in the same way as a text left at its number.
        texts[5] = QString();
        QTest::newRow("status 5 empty") << texts << 5 << five;
    }
    // The block is always 161 bytes; the names column is padded with zeros to 160 before
    // comparing.
    void statusListSent() {
        QFETCH(QStringList, texts);
        QFETCH(int, count);
        QFETCH(QByteArray, names);
        const QByteArray block = EncodeStatusList(texts);
        // The size is fixed whatever the count.
        QCOMPARE(block.size(), 161);
        QCOMPARE(int(std::uint8_t(block[0])), count);
        QCOMPARE(block.mid(1), names + QByteArray(160 - names.size(), '\0'));
    }

    void statusListRead() {
        QByteArray block(161, '\0');
        block[0] = 2;
        block.replace(1, 10, "ABCDEFGHIJ");
        block.replace(11, 4, Gbk(QStringLiteral("下班")));
        block.replace(21, 3, "XYZ"); // beyond the count: not in use
        QCOMPARE(DecodeStatusList(block),
                 std::optional(QStringList{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("下班")}));
        // StatusTextsFromList fills the positions after the names with their own numbers, so
        // position 2 reads "2".
        QCOMPARE(
            StatusTextsFromList({QStringLiteral("ABCDEFGHIJ"), QStringLiteral("下班")}).mid(1, 3),
            (QStringList{QStringLiteral("下班"), QStringLiteral("2"), QStringLiteral("3")}));
        // A count of 17 is refused, so the largest count the decoder accepts is below 17.
        block[0] = 17;
        QCOMPARE(DecodeStatusList(block), std::nullopt);
        // A 160-byte block is refused; the decoder needs all 161 bytes.
        QCOMPARE(DecodeStatusList(block.first(160)), std::nullopt);
    }

    // The database's names over a terminal's own list: what the database leaves unnamed keeps
    // the terminal's name.
    void statusListMerged() {
        // Each status starts at its own number, which MergeStatusTexts treats as unnamed.
        QStringList defaults;
        for (int s = 0; s < kStatusCount; ++s)
            defaults << QString::number(s);
        const QStringList held{QStringLiteral("In"), QStringLiteral("Out"),
                               QStringLiteral("Lunch")};
        // When every entry of the first list is unnamed, the merge equals the second list filled
        // out with numbers.
        QCOMPARE(MergeStatusTexts(defaults, held), StatusTextsFromList(held));
        QStringList texts = defaults;
        texts[0] = QStringLiteral("Enter");
        texts[3] = QStringLiteral("Break");
        // An empty entry counts as unnamed, like one left at its number.
        texts[1] = QString();
        QCOMPARE(MergeStatusTexts(texts, held).first(5),
                 (QStringList{"Enter", "Out", "Lunch", "Break", "4"}));
        // With an empty second list, an unnamed entry falls back to its number, here "1".
        QCOMPARE(MergeStatusTexts(texts, {}).first(2), (QStringList{"Enter", "1"}));
    }

    // A message is 59 bytes: 5 bytes of person, start and end dates as year minus 2000, month and
    // day, then 48 bytes of GBK text padded with zeros.
    void messageSent_data() {
        QTest::addColumn<qulonglong>("person");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        // Person 123 is 00 00 00 00 7B, and 2024-03-05 is 18 03 05, since 0x18 is 24.
        QTest::newRow("person 123, Hi")
            << 123ULL << QDate(2024, 3, 5) << QDate(2024, 3, 31) << "Hi"
            << Hex("00 00 00 00 7B 18 03 05 18 03 1F 48 69") + QByteArray(46, '\0');
        const QString chinese = QString(24, QChar(u'通'));
        // 24 copies of one character make exactly 48 GBK bytes, which fill the text field with no
        // zero after them.
        QTest::newRow("48 bytes of text, no terminator")
            << 0ULL << QDate(2000, 1, 1) << QDate(2099, 12, 31) << chinese
            << Hex("00 00 00 00 00 00 01 01 63 0C 1F") + Gbk(chinese);
        // Cut, it would lose its end on the terminal with nobody told.
        QTest::newRow("49 bytes refused") << 0x123456789AULL << QDate(2024, 1, 1)
                                          << QDate(2024, 1, 2) << u'A' + chinese << QByteArray();
        QTest::newRow("character GBK lacks refused")
            << 1ULL << QDate(2024, 1, 1) << QDate(2024, 1, 2) << QStringLiteral("Nguy\u1EC5n")
            << QByteArray();
        // The person value 0xFFFFFFFFFF is refused; those same five FF bytes mark an empty slot in
        // the message index.
        QTest::newRow("person beyond 40 bits")
            << 0xFFFFFFFFFFULL << QDate(2024, 1, 1) << QDate(2024, 1, 2) << "x" << QByteArray();
        // Years are sent as one byte counted from 2000, and 2100 and 1999 are both refused, while
        // 2000-01-01 and 2099-12-31 are accepted.
        QTest::newRow("year 2100")
            << 1ULL << QDate(2024, 1, 1) << QDate(2100, 1, 1) << "x" << QByteArray();
        QTest::newRow("year 1999")
            << 1ULL << QDate(1999, 12, 31) << QDate(2024, 1, 1) << "x" << QByteArray();
    }
    // Rows with an empty sent column expect a refusal; the others compare exact bytes and then
    // decode them.
    void messageSent() {
        QFETCH(qulonglong, person);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        const TerminalMessage message{person, start, end, text};
        const auto encoded = EncodeMessage(message);
        // No bytes are produced for a refused message.
        if (sent.isEmpty()) {
            QVERIFY(std::holds_alternative<MessageRefusal>(encoded));
            return;
        }
        QCOMPARE(protocol::HexBytes(std::get<QByteArray>(encoded)), protocol::HexBytes(sent));
        const auto decoded = DecodeMessage(sent);
        QVERIFY(decoded);
        QCOMPARE(decoded->person, person);
        QCOMPARE(decoded->start, start);
        QCOMPARE(decoded->end, end);
        // The decoded text only has to be a prefix of the original text.
        QVERIFY(text.startsWith(decoded->text));
    }

    // The index is 550 bytes of 50 slots, 11 bytes each (the message header without its text), so
    // slot 3 starts at byte 33 and slot 7 at byte 77.
    void messageIndex() {
        // Slot 3 holds dates but no person: an empty slot whatever its dates.
        QByteArray index(550, '\xFF');
        // The unset bytes of the index are FF, so every slot not written here has the empty person
        // FF FF FF FF FF.
        index.replace(0, 11, Hex("00 00 00 00 7B 18 03 05 18 03 1F"));
        index.replace(33, 11, Hex("FF FF FF FF FF 18 03 05 18 03 1F"));
        index.replace(77, 11, Hex("00 00 00 00 00 18 0C 01 19 01 01"));
        // Twelve extra zero bytes after the 550 are still accepted, so a longer input decodes.
        const auto used = DecodeMessageIndex(index + QByteArray(12, '\0'));
        QVERIFY(used);
        QCOMPARE(int(used->size()), 2);
        QCOMPARE(used->at(0).slot, 0);
        QCOMPARE(used->at(0).header.person, 123ULL);
        // A nonzero person gives one kind text, and person 0 in slot 7 gives the other.
        QCOMPARE(MessageKindText(used->at(0).header), QStringLiteral("私人消息"));
        QCOMPARE(used->at(1).slot, 7);
        QCOMPARE(MessageDateText(used->at(1).header.start), QStringLiteral("2024-12-01"));
        QCOMPARE(MessageDateText(used->at(1).header.end), QStringLiteral("2025-01-01"));
        // Slot 7's dates 18 0C 01 and 19 01 01 are shown as 2024-12-01 and 2025-01-01.
        QCOMPARE(MessageKindText(used->at(1).header), QStringLiteral("公共消息"));
        // Re-encoding writes exactly 550 bytes, and decoding that gives back the same used slots.
        const QByteArray reported = EncodeMessageIndex(*used);
        QCOMPARE(reported.size(), 550);
        QCOMPARE(DecodeMessageIndex(reported), used);
        // One byte short of 550 is refused.
        QVERIFY(!DecodeMessageIndex(index.first(549)));
    }

    // A delete is a single byte: the slot number, or FF for every slot.
    void messageDeletes_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("sent");
        QTest::newRow("all") << kAllMessageSlots << "FF";
        QTest::newRow("first") << 0 << "00";
        // Slots run from 0 to 49, so 49 is sent as 0x31, and 50 and -1 are refused.
        QTest::newRow("last") << 49 << "31";
        QTest::newRow("50") << 50 << "refused";
        QTest::newRow("-1") << -1 << "refused";
    }
    void messageDeletes() {
        QFETCH(int, slot);
        QFETCH(QString, sent);
        QCOMPARE(HexOf(EncodeMessageDelete(slot)), sent);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsPayloads)
#include "test_settings_payloads.moc"
