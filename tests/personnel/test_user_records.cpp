// Users as they travel to and from terminals in both record formats.
#include "personnel/UserRecord.h"
#include "personnel/UserTransferPayload.h"
#include "protocol/HexText.h"

#include <QtTest>

using namespace tavrel::personnel;
using tavrel::protocol::HexBytes;
using tavrel::protocol::ParseHexBytes;

// Registering these types with Qt's metatype system lets QTest::addColumn and QFETCH carry them
// through the data-driven rows.
Q_DECLARE_METATYPE(tavrel::personnel::UserFormat)
Q_DECLARE_METATYPE(tavrel::personnel::PersonToSend)
Q_DECLARE_METATYPE(tavrel::personnel::UserRefusal)
Q_DECLARE_METATYPE(tavrel::personnel::MemUser)

namespace {

// These are shorthand for the two formats. The rows lay out a 5-byte number, a 3-byte password, a
// 3- or 4-byte card and a 10-byte name, then 5 or 7 setting bytes and one flag byte, which adds up
// to 27 or 30 bytes.
constexpr auto k27 = UserFormat::UserRecord27;
constexpr auto k30 = UserFormat::UserRecord30;
// Ten zero bytes, the name field of a person with an empty name.
const QString kNoName = QStringLiteral("00 00 00 00 00 00 00 00 00 00");

// Builds a person numbered 1024, which encodes as 00 00 00 04 00, with group 1, verify mode 0 and
// authority 1 unless given. An empty password or card encodes as FF filler bytes.
PersonToSend person(const QString& card, int mgFlag = 1, const QString& password = {},
                    const QString& name = {}) {
    return PersonToSend{QStringLiteral("1024"), password, card, name, 1, 0, mgFlag};
}

// The parse result is taken as given, so every hex string passed here must be well formed; an
// empty string stands for a reply without data.
QByteArray hex(const QString& text) {
    return *ParseHexBytes(text);
}

} // namespace

class TestUserRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the exact bytes expected. head is number 1024 plus the no-password filler,
    // and each tail holds a zero byte, group 1, verify mode 0 and zero padding before the flag
    // byte that the row appends.
    void encode_data() {
        QTest::addColumn<UserFormat>("format");
        QTest::addColumn<PersonToSend>("person");
        QTest::addColumn<QString>("record");
        const QString head = QStringLiteral("00 00 00 04 00 FF FF FF ");
        const QString tail27 = QStringLiteral(" 00 01 00 00 00 ");
        const QString tail30 = QStringLiteral(" 00 01 00 00 00 00 00 ");
        // Format 27 writes the card big-endian in three bytes: 1234567 is 0x12D687.
        QTest::newRow("27 card 1234567")
            << k27 << person("1234567") << head + "12 D6 87 " + kNoName + tail27 + "40";
        // Authority 3 adds 0x80 to the flag byte, turning 0x40 into 0xC0.
        QTest::newRow("27 administrator")
            << k27 << person("1234567", 3) << head + "12 D6 87 " + kNoName + tail27 + "C0";
        QTest::newRow("27 no card")
            << k27 << person("", 2) << head + "FF FF FF " + kNoName + tail27 + "40";
        QTest::newRow("30 card 1234567")
            << k30 << person("1234567") << head + "00 12 D6 87 " + kNoName + tail30 + "40";
        QTest::newRow("30 administrator")
            << k30 << person("1234567", 3) << head + "00 12 D6 87 " + kNoName + tail30 + "C0";
        // In format 30 a missing card adds 0x10 to the flag, giving 0x50, while format 27 stays at
        // 0x40.
        QTest::newRow("30 no card")
            << k30 << person("") << head + "FF FF FF FF " + kNoName + tail30 + "50";
        QTest::newRow("30 no card administrator")
            << k30 << person("", 3) << head + "FF FF FF FF " + kNoName + tail30 + "D0";
        // 4278190079 is 0xFEFFFFFF, the largest four-byte card whose first byte is not FF, and it
        // gets the same 0x50 flag as no card.
        QTest::newRow("30 card beyond 24 bits")
            << k30 << person("4278190079") << head + "FE FF FF FF " + kNoName + tail30 + "50";
        const QString card = QStringLiteral("FF FF FF ");
        // The password field holds the digit count in its top four bits and the value in the low
        // 20. "0123" has four digits and value 123, giving 40 00 7B, so the leading zero survives.
        QTest::newRow("password with a leading zero")
            << k27 << person("", 1, "0123")
            << "00 00 00 04 00 40 00 7B " + card + kNoName + tail27 + "40";
        // Fifteen digits give count 0xF, the most four bits can hold.
        QTest::newRow("password of 15 digits")
            << k27 << person("", 1, "000000000000123")
            << "00 00 00 04 00 F0 00 7B " + card + kNoName + tail27 + "40";
        // 1048575 is 0xFFFFF, the largest 20-bit value, and it has seven digits.
        QTest::newRow("largest password")
            << k27 << person("", 1, "1048575")
            << "00 00 00 04 00 7F FF FF " + card + kNoName + tail27 + "40";
        // Each of these characters takes two bytes, so six would need twelve; only the first five
        // fit the ten-byte name field.
        QTest::newRow("six Chinese characters keep five")
            << k27 << person("", 1, "", QStringLiteral("张三李四王五"))
            << head + card + "D5 C5 C8 FD C0 EE CB C4 CD F5" + tail27 + "40";
        // After one byte for A, four characters use nine bytes. The fifth would need bytes ten and
        // eleven, so it is dropped and the tenth byte stays zero rather than holding half a
        // character.
        QTest::newRow("no half character at the tenth byte")
            << k27 << person("", 1, "", QStringLiteral("A张三李四王"))
            << head + card + "41 D5 C5 C8 FD C0 EE CB C4 00" + tail27 + "40";
        QTest::newRow("short latin name")
            << k27 << person("", 1, "", QStringLiteral("Li"))
            << head + card + "4C 69 00 00 00 00 00 00 00 00" + tail27 + "40";
        // 4294967295 fills the low four of the five number bytes, and group 16 and mode 3 land as
        // 10 and 03 in the tail.
        PersonToSend largest = person("");
        largest.userid = QStringLiteral("4294967295");
        largest.group = 16;
        largest.verifyMode = 3;
        QTest::newRow("largest number, group 16, mode 3")
            << k27 << largest << "00 FF FF FF FF FF FF FF " + card + kNoName + " 00 10 03 00 00 40";
    }
    // Besides the bytes, the record length must equal UserRecordSize for its format.
    void encode() {
        QFETCH(UserFormat, format);
        QFETCH(PersonToSend, person);
        QFETCH(QString, record);
        const auto encoded = EncodeUserRecord(format, person);
        QVERIFY(std::holds_alternative<QByteArray>(encoded));
        QCOMPARE(HexBytes(std::get<QByteArray>(encoded)), record);
        QCOMPARE(std::get<QByteArray>(encoded).size(), UserRecordSize(format));
    }

    void refusals_data() {
        QTest::addColumn<UserFormat>("format");
        QTest::addColumn<PersonToSend>("person");
        QTest::addColumn<UserRefusal>("refusal");
        const auto numbered = [](const QString& userid) {
            PersonToSend p = person("");
            p.userid = userid;
            return p;
        };
        // Only plain decimal digits count, so a letter, an empty string and a plus sign are all
        // refused as not decimal.
        QTest::newRow("number with a letter")
            << k27 << numbered("12a") << UserRefusal::NumberNotDecimal;
        QTest::newRow("empty number") << k27 << numbered("") << UserRefusal::NumberNotDecimal;
        QTest::newRow("number with a sign")
            << k27 << numbered("+12") << UserRefusal::NumberNotDecimal;
        // 4294967296 is 2^32, one past the largest number accepted, even though the number field
        // has five bytes.
        QTest::newRow("number beyond 32 bits")
            << k30 << numbered("4294967296") << UserRefusal::NumberTooLarge;
        QTest::newRow("password with a space")
            << k27 << person("", 1, "12 4") << UserRefusal::PasswordNotDigits;
        QTest::newRow("negative password")
            << k27 << person("", 1, "-1") << UserRefusal::PasswordNotDigits;
        // Sixteen digits would need a count of 16, one more than four bits hold, so this is
        // refused for length although its value is only 1.
        QTest::newRow("password of 16 digits")
            << k27 << person("", 1, "0000000000000001") << UserRefusal::PasswordTooLong;
        // 1048576 is 2^20, one past what the 20-bit value field holds.
        QTest::newRow("password value 1048576")
            << k30 << person("", 1, "1048576") << UserRefusal::PasswordTooLarge;
        QTest::newRow("card with a letter") << k27 << person("12x") << UserRefusal::CardNotDecimal;
        // 16711680 is 0xFF0000, and a first byte of FF decodes as no card, so format 27 takes
        // cards only up to 0xFEFFFF.
        QTest::newRow("27 card read back as no card")
            << k27 << person("16711680") << UserRefusal::CardOutOfRange;
        QTest::newRow("27 card beyond 24 bits")
            << k27 << person("16777216") << UserRefusal::CardOutOfRange;
        // The same rule applies in four bytes, so 0xFF000000 is refused.
        QTest::newRow("30 card read back as no card")
            << k30 << person("4278190080") << UserRefusal::CardOutOfRange;
        // A card beyond 64 bits is reported as out of range, not as not decimal.
        QTest::newRow("card beyond 64 bits")
            << k30 << person("99999999999999999999999") << UserRefusal::CardOutOfRange;
    }
    // Every refusal must also have non-empty text.
    void refusals() {
        QFETCH(UserFormat, format);
        QFETCH(PersonToSend, person);
        QFETCH(UserRefusal, refusal);
        const auto encoded = EncodeUserRecord(format, person);
        QVERIFY(std::holds_alternative<UserRefusal>(encoded));
        QCOMPARE(std::get<UserRefusal>(encoded), refusal);
        QVERIFY(!UserRefusalText(refusal).isEmpty());
    }

    void decode_data() {
        QTest::addColumn<UserFormat>("format");
        QTest::addColumn<QString>("record");
        QTest::addColumn<MemUser>("user");
        const QString name = QStringLiteral(" D5 C5 C8 FD C0 EE CB C4 CD F5 ");
        // A password and card that are all FF bytes decode to empty strings, and flag 0xD0 gives
        // authority 3.
        QTest::newRow("30 flag D0 is an administrator")
            << k30 << "00 00 00 04 00 FF FF FF FF FF FF FF" + name + "05 02 01 00 03 00 00 D0"
            << MemUser{1024, QStringLiteral("张三李四王"), {}, 3, {}, 5, 2, 1, 0, 3};
        // Password 40 00 7B decodes to "0123" from count 4 and value 123, and card 00 12 D6 87
        // decodes to "1234567".
        QTest::newRow("30 flag 50 is a normal user")
            << k30 << "00 00 00 04 00 40 00 7B 00 12 D6 87" + name + "00 00 00 00 01 00 00 50"
            << MemUser{1024, QStringLiteral("张三李四王"), "0123", 1, "1234567", 0, 0, 0, 0, 1};
        // A first card byte of FF alone makes the card empty, whatever the other card bytes hold.
        QTest::newRow("30 card starting FF is none")
            << k30 << "00 00 00 04 00 FF FF FF FF 00 00 01" + name + "00 00 00 00 00 00 00 9F"
            << MemUser{1024, QStringLiteral("张三李四王"), {}, 1, {}, 0, 0, 0, 0, 0};
        // In format 27, flag 0x80 decodes as authority 2.
        QTest::newRow("27 flag 80 gives authority 2")
            << k27 << "00 00 00 04 00 FF FF FF 12 D6 87" + name + "00 00 00 00 00 80"
            << MemUser{1024, QStringLiteral("张三李四王"), {}, 2, "1234567", 0, 0, 0, 0, 0};
        // The name stops at its first zero byte, so the 41 bytes after it are ignored; the card
        // bytes FF 00 00 decode as no card.
        QTest::newRow("27 name ends at its zero")
            << k27
            << "00 00 00 04 00 FF FF FF FF 00 00 4C 69 00 41 41 41 41 41 41 41 "
               "00 00 00 00 02 C0"
            << MemUser{1024, QStringLiteral("Li"), {}, 3, {}, 0, 0, 0, 0, 2};
        // Count 9 with value 5 would call for eight leading zeros, but at most five are restored,
        // giving "000005".
        QTest::newRow("at most five leading zeros come back")
            << k27 << "00 00 00 04 00 90 00 05 FF FF FF" + name + "00 00 00 00 00 40"
            << MemUser{1024, QStringLiteral("张三李四王"), "000005", 1, {}, 0, 0, 0, 0, 0};
        // Count 2 with value 0x3039, which is 12345, keeps only the last two digits, "45".
        QTest::newRow("more digits than the count keeps the last")
            << k27 << "00 00 00 04 00 20 30 39 FF FF FF" + name + "00 00 00 00 00 40"
            << MemUser{1024, QStringLiteral("张三李四王"), "45", 1, {}, 0, 0, 0, 0, 0};
        // All five number bytes are read, so decoding yields 2^32 even though encoding refuses it.
        QTest::newRow("number beyond 32 bits as received")
            << k27 << "01 00 00 00 00 FF FF FF FF FF FF" + name + "00 00 00 00 00 40"
            << MemUser{0x100000000ULL, QStringLiteral("张三李四王"), {}, 1, {}, 0, 0, 0, 0, 0};
    }
    void decode() {
        QFETCH(UserFormat, format);
        QFETCH(QString, record);
        QFETCH(MemUser, user);
        const auto decoded = DecodeUserRecord(format, hex(record));
        QVERIFY(decoded);
        // Checking field by field first means a failure names the field before the whole-struct
        // comparison runs.
        QCOMPARE(decoded->Ucode, user.Ucode);
        QCOMPARE(decoded->Uname, user.Uname);
        QCOMPARE(decoded->Upwd, user.Upwd);
        QCOMPARE(decoded->UCardNo, user.UCardNo);
        QVERIFY(*decoded == user);
        // A record one byte short must be rejected rather than decoded.
        QVERIFY(!DecodeUserRecord(format, hex(record).chopped(1)));
    }

    // What the program sends comes back as the database holds it.
    void roundTrip_data() {
        QTest::addColumn<UserFormat>("format");
        QTest::addColumn<PersonToSend>("person");
        // Both formats get the same cases, and the tag prefix keeps the row names unique.
        for (const auto format : {k27, k30}) {
            const char* tag = format == k27 ? "27 " : "30 ";
            QTest::addRow("%spassword 0000123", tag) << format << person("", 1, "0000123");
            QTest::addRow("%spassword 0", tag) << format << person("5", 3, "0");
            // These are the largest cards each format accepts: 0xFEFFFF and 0xFEFFFFFF.
            QTest::addRow("%slargest card", tag)
                << format << person(format == k27 ? "16711679" : "4278190079");
            QTest::addRow("%scard 0", tag) << format << person("0");
            QTest::addRow("%sChinese name", tag)
                << format << person("7", 1, "", QStringLiteral("王小明"));
        }
    }
    // Every row must be accepted by EncodeUserRecord, since std::get throws if it holds a refusal.
    void roundTrip() {
        QFETCH(UserFormat, format);
        QFETCH(PersonToSend, person);
        const auto decoded =
            DecodeUserRecord(format, std::get<QByteArray>(EncodeUserRecord(format, person)));
        QVERIFY(decoded);
        // The number is compared as an unsigned value, while password, card and name must come
        // back as the same strings, leading zeros included.
        QCOMPARE(decoded->Ucode, person.userid.toULongLong());
        QCOMPARE(decoded->Upwd, person.password);
        QCOMPARE(decoded->UCardNo, person.card);
        QCOMPARE(decoded->Uname, person.name);
        QCOMPARE(decoded->UAuth, person.mgFlag);
        QCOMPARE(decoded->Ugroup, int(person.group));
    }

    // claimed is the block's count byte, sent is the number of records actually encoded, and
    // extraBytes are trailing bytes appended after them.
    void blocks_data() {
        QTest::addColumn<UserFormat>("format");
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<int>("users");
        QTest::newRow("27 as claimed") << k27 << 12 << 12 << 0 << 12;
        QTest::newRow("30 as claimed") << k30 << 3 << 3 << 0 << 3;
        // Decoding takes the smaller of the claimed count and the whole records present: claiming
        // 12 with 2 sent gives 2, and claiming 1 with 2 sent gives 1.
        QTest::newRow("claims more than arrived") << k30 << 12 << 2 << 0 << 2;
        QTest::newRow("claims fewer") << k27 << 1 << 2 << 0 << 1;
        // Twenty bytes past one record do not make a second record, so only one decodes.
        QTest::newRow("half a record") << k27 << 2 << 1 << 20 << 1;
        QTest::newRow("no records") << k30 << 0 << 0 << 0 << 0;
    }
    void blocks() {
        QFETCH(UserFormat, format);
        QFETCH(int, claimed);
        QFETCH(int, sent);
        QFETCH(int, extraBytes);
        QFETCH(int, users);
        std::vector<QByteArray> records;
        // Distinct numbers 1+i and cards 100+i let the final loop check that records decode in
        // order.
        for (int i = 0; i < sent; ++i) {
            PersonToSend p = person(QString::number(100 + i));
            p.userid = QString::number(1 + i);
            records.push_back(std::get<QByteArray>(EncodeUserRecord(format, p)));
        }
        // The block is a count byte followed by the records back to back.
        QByteArray data = EncodeUserBlock(records);
        QCOMPARE(int(std::uint8_t(data.at(0))), sent);
        QCOMPARE(data.size(), 1 + sent * UserRecordSize(format));
        // The count byte is overwritten with the claimed value only after the encoded count has
        // been checked.
        data[0] = char(claimed);
        data.append(extraBytes, '\x01');
        const auto decoded = DecodeUserBlock(format, data);
        QCOMPARE(int(decoded.size()), users);
        for (int i = 0; i < users; ++i) {
            QCOMPARE(decoded[std::size_t(i)].Ucode, std::uint64_t(1 + i));
            QCOMPARE(decoded[std::size_t(i)].UCardNo, QString::number(100 + i));
        }
    }

    // status and data form the terminal's reply, and stored has one character per record of a
    // 12-record batch, with 1 meaning kept.
    void storedMask_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored"); // which of 12 records were kept
        const int all = int(StoredMask::Kind::AllStored);
        const int failed = int(StoredMask::Kind::BatchFailed);
        const int mask = int(StoredMask::Kind::Mask);
        // Status 0 means every record was stored, whatever data follows.
        QTest::newRow("status 0") << 0 << "" << all << "111111111111";
        QTest::newRow("status 0 ignores data") << 0 << "00 05" << all << "111111111111";
        QTest::newRow("status 1") << 1 << "FF FF" << failed << "000000000000";
        // Status 2 or 3 with data gives a big-endian 16-bit mask where bit i marks record i:
        // 0x0005 keeps records 0 and 2, and 0x0801 keeps records 0 and 11.
        QTest::newRow("mask 0x0005") << 2 << "00 05" << mask << "101000000000";
        QTest::newRow("mask high byte") << 3 << "08 01" << mask << "100000000001";
        // Without data there is no mask, and the reply counts as all stored.
        QTest::newRow("status 2 without data") << 2 << "" << all << "111111111111";
        // 256 bytes count as no data, as the row name says, because the length's low byte is 0.
        QTest::newRow("data length 256 has low byte 0")
            << 2 << QString("00 ").repeated(256).trimmed() << all << "111111111111";
        // A single byte is taken as the high byte with a zero low byte, so 0x0100 sets bit 8.
        QTest::newRow("one byte is the high byte") << 2 << "01" << mask << "000000001000";
    }
    void storedMask() {
        QFETCH(int, status);
        QFETCH(QString, data);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        const StoredMask result = InterpretUserWriteReply(std::uint8_t(status), hex(data));
        QCOMPARE(int(result.kind), kind);
        // One character per record, built from stored(i), lets a single comparison show the whole
        // batch.
        QString kept;
        for (int i = 0; i < 12; ++i)
            kept += result.stored(i) ? u'1' : u'0';
        QCOMPARE(kept, stored);
    }

    void maskFromTheTerminalSide() {
        // The mask goes out big-endian, and reading it back with status 2 keeps all 16 bits,
        // including those above bit 11.
        QCOMPARE(HexBytes(EncodeStoredMask(0x0005)), QStringLiteral("00 05"));
        QCOMPARE(InterpretUserWriteReply(2, EncodeStoredMask(0xA001)).mask, std::uint16_t(0xA001));
    }

    void requests() {
        // A read request is a mode byte followed by the number of records wanted.
        QCOMPARE(HexBytes(EncodeUserReadRequest(UserRead::FirstBlock, 12)),
                 QStringLiteral("01 0C"));
        QCOMPARE(HexBytes(EncodeUserReadRequest(UserRead::SameBlockAgain, 1)),
                 QStringLiteral("10 01"));
        // Template requests and deletes carry the user number in five big-endian bytes, and the
        // template read adds a slot byte.
        QCOMPARE(HexBytes(EncodeTemplateReadRequest(1024, 2)), QStringLiteral("00 00 00 04 00 02"));
        QCOMPARE(HexBytes(EncodeDeleteUserRequest(4294967295U)),
                 QStringLiteral("00 FF FF FF FF FF"));
        // Each format has its own pair of read and write command bytes.
        QCOMPARE(ReadUsersCommand(k27), std::uint8_t(0x42));
        QCOMPARE(WriteUsersCommand(k27), std::uint8_t(0x43));
        QCOMPARE(ReadUsersCommand(k30), std::uint8_t(0x72));
        QCOMPARE(WriteUsersCommand(k30), std::uint8_t(0x73));
    }

    void templateWrite() {
        // Filling with i*7, which wraps in a char, makes each byte differ from its neighbours, so
        // a shifted or truncated copy fails the comparison.
        QByteArray templateBytes(kTemplateSize, '\0');
        for (int i = 0; i < kTemplateSize; ++i)
            templateBytes[i] = char(i * 7);
        const QByteArray data = EncodeTemplateWriteRequest(1024, 1, templateBytes);
        // 0x158 is 344 bytes in all, and the first seven hold number 1024, slot 1 and a zero byte.
        QCOMPARE(data.size(), 0x158);
        QCOMPARE(HexBytes(data.first(7)), QStringLiteral("00 00 00 04 00 01 00"));
        const auto decoded = DecodeTemplateWriteRequest(data);
        QVERIFY(decoded);
        QCOMPARE(decoded->number, std::uint64_t(1024));
        QCOMPARE(decoded->slot, std::uint8_t(1));
        QCOMPARE(decoded->templateBytes, templateBytes);
        // Data one byte short must fail to decode.
        QVERIFY(!DecodeTemplateWriteRequest(data.chopped(1)));
    }

    void templateRead_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<int>("kind");
        const int found = int(TemplateReply::Kind::Template);
        const int none = int(TemplateReply::Kind::NoTemplate);
        const int failed = int(TemplateReply::Kind::Failed);
        // Status 0 with kTemplateSize bytes gives a template, while one byte fewer fails instead
        // of giving a short template.
        QTest::newRow("template") << 0 << kTemplateSize << found;
        QTest::newRow("template cut short") << 0 << kTemplateSize - 1 << failed;
        // Status 1 fails even with a full template's worth of data, and status 2 means the slot
        // holds no template.
        QTest::newRow("status 1") << 1 << kTemplateSize << failed;
        QTest::newRow("status 2 is no template") << 2 << 0 << none;
    }
    void templateRead() {
        QFETCH(int, status);
        QFETCH(int, dataSize);
        QFETCH(int, kind);
        // After truncation, data holds exactly dataSize bytes of 0x5A.
        QByteArray data(dataSize + 4, '\x5A');
        data.truncate(dataSize);
        const TemplateReply reply = InterpretTemplateReadReply(std::uint8_t(status), data);
        QCOMPARE(int(reply.kind), kind);
        // Template bytes come back only when a template is found; every other kind carries an
        // empty array.
        QCOMPARE(reply.templateBytes, kind == int(TemplateReply::Kind::Template)
                                          ? QByteArray(kTemplateSize, '\x5A')
                                          : QByteArray());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestUserRecords)
#include "test_user_records.moc"
