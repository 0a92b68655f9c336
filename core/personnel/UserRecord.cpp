/*
 * Converts between a person and the fixed-size user record a terminal keeps, in a 27-byte and a
 * 30-byte layout. Layout gives each format's field offsets. The encoders check that each field can
 * travel unchanged and return a UserRefusal when it cannot, and the decoders read every field back
 * into a MemUser. Numbers travel most significant byte first. A first byte of 0xFF marks a missing
 * password or card, and names travel as GBK bytes padded with zeros to ten.
 */
#include "UserRecord.h"

#include "app/ActiveLanguage.h"
#include "protocol/CommandCodes.h"
#include "protocol/TextField.h"

#include <QStringDecoder>
#include <algorithm>

namespace tavrel::personnel {
namespace {

constexpr char kNameEncoding[] = "GBK";
// Fifteen is the most that the 4-bit digit count in the password's first byte can hold. Every
// string of at most fifteen digits also fits in 64 bits, so EncodePassword's value is always
// present.
constexpr int kMaxPasswordDigits = 15;
constexpr std::uint64_t kPasswordValueLimit = 1 << 20; // 4 bits in byte 5, then two bytes
constexpr char kNone = '\xFF';                         // no password, no card
constexpr std::uint8_t kNormalUserFlag = 0x40;
// Shifted right by 6, this gives 3, which is kAdministratorFlag, and kNormalUserFlag gives 1.
// DecodeUserRecord relies on this for the 27-byte layout.
constexpr std::uint8_t kAdministratorFlagByte = 0xC0;
constexpr std::uint8_t kCardPresentBit = 0x10;

// The number always takes bytes 0 to 4 and the password bytes 5 to 7. In the 27-byte layout the
// card takes 8 to 10, the name 11 to 20 and the flag 26. In the 30-byte layout the card takes 8 to
// 11, the name 12 to 21, two reserved bytes 27 and 28, and the flag 29.
struct Layout {
    int card;      // offset of the card number
    int cardWidth; // 3 or 4 bytes
    int name;      // offset of the name; department, group, mode and fingerprints follow
    int flag;      // offset of the flag byte
};

Layout LayoutOf(UserFormat format) {
    return format == UserFormat::UserRecord27 ? Layout{8, 3, 11, 26} : Layout{8, 4, 12, 29};
}

// Writes only the low `width` bytes of the value, so higher bytes are dropped. For example, 123
// with width 2 gives 0x00 0x7B.
void AppendBigEndian(QByteArray& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must supply at least offset plus width bytes, and width must be at most 8 for the
// value to fit.
std::uint64_t ReadBigEndian(QByteArrayView bytes, int offset, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

std::uint8_t ByteAt(QByteArrayView bytes, int offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

// Empty text does not count as digits, so an empty number is refused as NumberNotDecimal. The
// password and card encoders test for emptiness before calling this.
bool AllDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A digit string as a number; nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> DecimalValue(const QString& digits) {
    // toULongLong fails above 2^64 − 1, so a twenty-digit string such as 99999999999999999999
    // gives nothing.
    bool ok = false;
    const std::uint64_t value = digits.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::variant<QByteArray, UserRefusal> EncodePassword(const QString& password) {
    if (password.isEmpty())
        return QByteArray(3, kNone);
    if (!AllDigits(password))
        return UserRefusal::PasswordNotDigits;
    if (password.size() > kMaxPasswordDigits)
        return UserRefusal::PasswordTooLong;
    const std::uint64_t value = *DecimalValue(password);
    if (value >= kPasswordValueLimit)
        return UserRefusal::PasswordTooLarge;
    QByteArray bytes;
    // For "0123" there are four digits and the value is 123. The first byte is 0x40 (count 4, top
    // value bits 0), followed by 0x00 0x7B. The count keeps the leading zero that the value loses.
    bytes.append(static_cast<char>(password.size() << 4 | value >> 16));
    AppendBigEndian(bytes, value, 2);
    return bytes;
}

QString DecodePassword(QByteArrayView bytes) {
    const std::uint8_t first = ByteAt(bytes, 0);
    if (first == 0xFF)
        return {};
    // Tracing 0x40 0x00 0x7B: digits is 4 and the value is 123. "123" is shorter than four, so
    // "00000123" is cut to its last four characters, giving "0123".
    const int digits = first >> 4;
    const std::uint64_t value = std::uint64_t(first & 0x0F) << 16 | ReadBigEndian(bytes, 1, 2);
    const QString text = QString::number(value);
    // The digit count brings back leading zeros the value cannot hold, up to five of them.
    return (text.size() < digits ? QStringLiteral("00000") + text : text).right(digits);
}

// A first byte of 0xFF means no card on the terminal, so a number that would begin with it
// cannot travel as itself.
std::variant<QByteArray, UserRefusal> EncodeCard(const QString& card, int width) {
    if (card.isEmpty())
        return QByteArray(width, kNone);
    if (!AllDigits(card))
        return UserRefusal::CardNotDecimal;
    const auto value = DecimalValue(card);
    // For width 3 the limit is 0xFF0000 = 16711680, so "16711679" travels as FE FF FF and
    // "16711680" is refused. For width 4, values below 0xFF000000 pass.
    const std::uint64_t noCardFrom = std::uint64_t(0xFF) << (8 * (width - 1));
    if (!value || *value >= noCardFrom)
        return UserRefusal::CardOutOfRange;
    QByteArray bytes;
    AppendBigEndian(bytes, *value, width);
    return bytes;
}

QString DecodeCard(QByteArrayView bytes, int width) {
    // Only the first byte is tested for the no-card marker, which matches the range the encoder
    // allows.
    if (ByteAt(bytes, 0) == 0xFF)
        return {};
    return QString::number(ReadBigEndian(bytes, 0, width));
}

std::optional<UserRefusal> RefusalOf(const std::variant<QByteArray, UserRefusal>& encoded) {
    if (const auto* refusal = std::get_if<UserRefusal>(&encoded))
        return *refusal;
    return std::nullopt;
}

} // namespace

int UserRecordSize(UserFormat format) {
    // Any format other than UserRecord27 is treated as the 30-byte one; the two command selectors
    // below follow the same rule.
    return format == UserFormat::UserRecord27 ? 27 : 30;
}

std::uint8_t ReadUsersCommand(UserFormat format) {
    return format == UserFormat::UserRecord27 ? protocol::Command::ReadUsers27
                                              : protocol::Command::ReadUsers30;
}

std::uint8_t WriteUsersCommand(UserFormat format) {
    return format == UserFormat::UserRecord27 ? protocol::Command::WriteUsers27
                                              : protocol::Command::WriteUsers30;
}

QString UserRefusalText(UserRefusal refusal) {
    // Each text is looked up by key in section "Resource" of the active language, with the
    // built-in text passed along.
    const auto text = [](const char* key, const char* defaultText) {
        return app::LangText(QStringLiteral("Resource"), QString::fromLatin1(key),
                             QString::fromUtf8(defaultText));
    };
    switch (refusal) {
    case UserRefusal::NumberNotDecimal:
        return text("UserNumberNotDecimal", "人员编号不是十进制数字，未发送");
    case UserRefusal::NumberTooLarge:
        return text("UserNumberTooLarge", "人员编号超过 4294967295，未发送");
    case UserRefusal::PasswordNotDigits:
        return text("UserPasswordNotDigits", "密码不全是数字，未发送");
    case UserRefusal::PasswordTooLong:
        return text("UserPasswordTooLong", "密码超过 15 位，未发送");
    case UserRefusal::PasswordTooLarge:
        return text("UserPasswordTooLarge", "密码数值不小于 1048576，未发送");
    case UserRefusal::CardNotDecimal:
        return text("UserCardNotDecimal", "卡号不是十进制数字，未发送");
    case UserRefusal::CardOutOfRange:
        return text("UserCardOutOfRange", "卡号超出终端可存的范围，未发送");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::optional<UserRefusal> PasswordRefusal(const QString& password) {
    return RefusalOf(EncodePassword(password));
}

std::optional<UserRefusal> CardRefusal(UserFormat format, const QString& card) {
    return RefusalOf(EncodeCard(card, LayoutOf(format).cardWidth));
}

// "4294967295" is accepted, while "4294967296" gives NumberTooLarge. "12a" and "" give
// NumberNotDecimal.
std::variant<std::uint32_t, UserRefusal> ParsePersonnelNumber(const QString& userid) {
    if (!AllDigits(userid))
        return UserRefusal::NumberNotDecimal;
    const auto value = DecimalValue(userid);
    if (!value || !PersonnelNumberFits(*value))
        return UserRefusal::NumberTooLarge;
    return std::uint32_t(*value);
}

// The top of the five bytes is always zero because the number has 32 bits; for example, 1 gives 00
// 00 00 00 01.
QByteArray EncodePersonnelNumber(std::uint32_t number) {
    QByteArray bytes;
    AppendBigEndian(bytes, number, kPersonnelNumberSize);
    return bytes;
}

// Returns 64 bits because a received top byte may be non-zero. PersonnelNumberFits then tells
// whether the number names a person.
std::uint64_t DecodePersonnelNumber(QByteArrayView fiveBytes) {
    return ReadBigEndian(fiveBytes, 0, kPersonnelNumberSize);
}

QByteArray NameBytes(const QString& name) {
    return protocol::LeadingWholeCharacters(name, kUserNameSize);
}

// `*asHeld` is written only when a character was replaced; otherwise it keeps whatever the caller
// had.
bool NameChangesOnTerminal(const QString& name, QString* asHeld) {
    const protocol::TerminalText sent = protocol::EncodeTerminalText(name, kUserNameSize);
    if (sent.replaced)
        *asHeld = protocol::DecodeTextField(sent.bytes);
    return sent.replaced;
}

std::variant<QByteArray, UserRefusal> EncodeUserRecord(UserFormat format,
                                                       const PersonToSend& person) {
    // The checks run on the number, then the password, then the card. The first refusal is
    // returned, and nothing is built until all three pass.
    const Layout layout = LayoutOf(format);
    const auto number = ParsePersonnelNumber(person.userid);
    if (const auto* refusal = std::get_if<UserRefusal>(&number))
        return *refusal;
    const auto password = EncodePassword(person.password);
    if (const auto* refusal = std::get_if<UserRefusal>(&password))
        return *refusal;
    const auto card = EncodeCard(person.card, layout.cardWidth);
    if (const auto* refusal = std::get_if<UserRefusal>(&card))
        return *refusal;

    // Every refusal has returned above, so each variant holds the value std::get reads.
    QByteArray record = EncodePersonnelNumber(std::get<std::uint32_t>(number));
    record += std::get<QByteArray>(password);
    record += std::get<QByteArray>(card);
    QByteArray name = NameBytes(person.name);
    // NameBytes may be shorter than ten bytes. The zero padding is where the decoder ends the
    // name.
    name.resize(kUserNameSize, '\0');
    record += name;
    record.append('\0'); // department: terminals keep none of ours
    record.append(static_cast<char>(person.group));
    record.append(static_cast<char>(person.verifyMode));
    record.append(2, '\0'); // fingerprint bytes: the terminal fills them when it enrols
    // Any MgFlag other than kAdministratorFlag goes as a normal user.
    std::uint8_t flag =
        person.mgFlag == kAdministratorFlag ? kAdministratorFlagByte : kNormalUserFlag;
    // Up to here the record has 5+3+3+10+1+1+1+2 = 26 bytes in the small layout, so with the flag
    // it makes 27. The large layout has one more card byte and two reserved bytes, making 30.
    if (format == UserFormat::UserRecord30) {
        record.append(2, '\0'); // reserved
        if (record.at(layout.card) != '\0')
            flag |= kCardPresentBit;
    }
    record.append(static_cast<char>(flag));
    return record;
}

// For 27 bytes, afterName is 21, and a reserved span would start at 26, which is the flag, so none
// is added. For 30 bytes, afterName is 22, Reserved covers 27 and 28, and Flags covers 29. The
// Password span's width is card minus 5, which is 3.
std::vector<UserFieldSpan> UserRecordFields(UserFormat format) {
    const Layout layout = LayoutOf(format);
    const int afterName = layout.name + kUserNameSize;
    std::vector<UserFieldSpan> fields{
        {UserField::Number, 0, kPersonnelNumberSize},
        {UserField::Password, kPersonnelNumberSize, layout.card - kPersonnelNumberSize},
        {UserField::Card, layout.card, layout.cardWidth},
        {UserField::Name, layout.name, kUserNameSize},
        {UserField::Department, afterName, 1},
        {UserField::Group, afterName + 1, 1},
        {UserField::Mode, afterName + 2, 1},
        {UserField::Fingerprints, afterName + 3, 2},
    };
    const int reserved = afterName + 5;
    if (layout.flag > reserved)
        fields.push_back({UserField::Reserved, reserved, layout.flag - reserved});
    fields.push_back({UserField::Flags, layout.flag, 1});
    return fields;
}

std::optional<MemUser> DecodeUserRecord(UserFormat format, QByteArrayView bytes) {
    // Longer input is accepted, and bytes past the record are ignored.
    if (bytes.size() < UserRecordSize(format))
        return std::nullopt;
    const Layout layout = LayoutOf(format);
    MemUser user;
    user.Ucode = DecodePersonnelNumber(bytes);
    user.Upwd = DecodePassword(bytes.sliced(kPersonnelNumberSize, 3));
    user.UCardNo = DecodeCard(bytes.sliced(layout.card, layout.cardWidth), layout.cardWidth);
    QByteArrayView name = bytes.sliced(layout.name, kUserNameSize);
    // The name ends at its first zero byte. A name filling all ten bytes has no zero byte and is
    // taken whole.
    if (const auto end = name.indexOf('\0'); end >= 0)
        name = name.first(end);
    user.Uname = QStringDecoder(kNameEncoding).decode(name);
    user.Udept = ByteAt(bytes, layout.name + kUserNameSize);
    user.Ugroup = ByteAt(bytes, layout.name + kUserNameSize + 1);
    user.Uattmode = ByteAt(bytes, layout.name + kUserNameSize + 2);
    user.UFP1 = ByteAt(bytes, layout.name + kUserNameSize + 3);
    user.UFP2 = ByteAt(bytes, layout.name + kUserNameSize + 4);
    const std::uint8_t flag = ByteAt(bytes, layout.flag);
    // In the 27-byte layout the top two flag bits are the level, so 0xC0 gives 3 and 0x40 gives 1.
    // In the 30-byte layout any flag from 0xC0 up is an administrator and every other flag gives
    // 1, so kCardPresentBit does not change the level.
    if (format == UserFormat::UserRecord27)
        user.UAuth = flag >> 6;
    else
        user.UAuth = flag >= kAdministratorFlagByte ? kAdministratorFlag : 1;
    return user;
}

} // namespace tavrel::personnel
