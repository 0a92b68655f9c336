#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavrel::personnel {

// The two layouts a terminal keeps its users in; which one a terminal speaks depends on its
// model and firmware (SelectUserFormat).
enum class UserFormat { UserRecord27, UserRecord30 };

int UserRecordSize(UserFormat format);
std::uint8_t ReadUsersCommand(UserFormat format);
std::uint8_t WriteUsersCommand(UserFormat format);

inline constexpr int kPersonnelNumberSize = 5;
inline constexpr int kUserNameSize = 10;
// `MgFlag` of an administrator; every other value travels as a normal user.
inline constexpr int kAdministratorFlag = 3;

// A person as the database holds them, for sending to a terminal.
struct PersonToSend {
    QString userid;              // `Userid`: decimal text
    QString password;            // `Pwd`: decimal digits or empty
    QString card;                // `Cardnum`: decimal text or empty
    QString name;                // `Name`
    std::uint8_t group = 0;      // `Groupid`, 0 to 16
    std::uint8_t verifyMode = 0; // `UserFlag`, 0 to 3
    int mgFlag = 1;              // `MgFlag`
};

// A user as a terminal sent it: the values kept of each received user.
struct MemUser {
    // The five number bytes as received; only a number that fits in 32 bits names a person
    // (PersonnelNumberFits).
    std::uint64_t Ucode = 0;
    QString Uname;
    QString Upwd;
    int UAuth = 0;
    QString UCardNo;
    int Udept = 0;
    int Ugroup = 0;
    int Uattmode = 0;
    int UFP1 = 0;
    int UFP2 = 0; // bit 0: fingerprint 1 present, bit 1: fingerprint 2 present

    friend bool operator==(const MemUser&, const MemUser&) = default;
};

// Why a person cannot be put in a user record. The terminal would store something else than
// the database holds, so such a person is not sent at all.
enum class UserRefusal {
    NumberNotDecimal,
    NumberTooLarge,
    PasswordNotDigits,
    PasswordTooLong,
    PasswordTooLarge,
    CardNotDecimal,
    CardOutOfRange,
};

// The reason in the active language, for the line that names the refused person.
QString UserRefusalText(UserRefusal refusal);

// Why the value cannot travel in a user record (of the format); nothing when it can.
std::optional<UserRefusal> PasswordRefusal(const QString& password);
std::optional<UserRefusal> CardRefusal(UserFormat format, const QString& card);

// The record's bytes (27 or 30), or why the person cannot be encoded.
std::variant<QByteArray, UserRefusal> EncodeUserRecord(UserFormat format,
                                                       const PersonToSend& person);

// The parts of a user record, so that records can be compared part by part.
enum class UserField {
    Number,
    Password,
    Card,
    Name,
    Department,
    Group,
    Mode,
    Fingerprints, // filled by the terminal
    Reserved,
    Flags,
};
struct UserFieldSpan {
    UserField field;
    int offset;
    int width;
};
// Every part of a record of the format, in order; together they cover every byte.
std::vector<UserFieldSpan> UserRecordFields(UserFormat format);

// Reads one record of the format; input shorter than a record gives nothing.
std::optional<MemUser> DecodeUserRecord(UserFormat format, QByteArrayView bytes);

// The personnel number as five bytes, most significant first.
QByteArray EncodePersonnelNumber(std::uint32_t number);
std::uint64_t DecodePersonnelNumber(QByteArrayView fiveBytes);
constexpr bool PersonnelNumberFits(std::uint64_t wireNumber) {
    return wireNumber <= 0xFFFFFFFFULL;
}
// `Userid` text as a number for the wire; refused when not decimal or beyond 32 bits.
std::variant<std::uint32_t, UserRefusal> ParsePersonnelNumber(const QString& userid);

// The name's first GBK bytes, cut at the last whole character that ends at or before byte
// 10, so a terminal never shows half a character; not padded.
QByteArray NameBytes(const QString& name);
// Whether those bytes hold a character the terminals' code page lacks, which the terminal then
// shows as another; `*asHeld` is the name the terminal shows.
bool NameChangesOnTerminal(const QString& name, QString* asHeld);

} // namespace tavrel::personnel
