#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace tavrel::personnel {

// `MgFlag` of a normal user; administrators carry kAdministratorFlag (UserRecord.h).
inline constexpr int kNormalUserFlag = 1;
inline constexpr int kMaxGroup = 16;
inline constexpr int kMaxVerifyMode = 3;
// The personnel number as the editor takes it: at most this many characters.
inline constexpr qsizetype kMaxUseridLength = 8;

// One `Userinfo` row as the personnel editor edits it.
struct Person {
    QString userid;               // `Userid`: the personnel number, decimal text
    QString cardnum;              // `Cardnum`: decimal text or empty
    QString pwd;                  // `Pwd`: decimal digits or empty
    QString name;                 // `Name`
    QString sex;                  // `Sex`
    std::optional<int> deptid;    // `Deptid`: nothing when the person has no department
    int groupid = 1;              // `Groupid`, 0 to 16
    int mgFlag = kNormalUserFlag; // `MgFlag`: 1 normal user, 3 administrator
    int userFlag = 0;             // `UserFlag`: verify mode 0 to 3
    QString idCard;               // `IDCard`
    QString nation;               // `Nation`
    QString polity;               // `Polity`
    QString duty;                 // `Duty`
    QString educated;             // `Educated`
    QString specialty;            // `Specialty`
    QString telephone;            // `Telephone`
    QString mobile;               // `Mobile`
    QString nativePlace;          // `NativePlace`
    QString address;              // `Address`
    QDate birthday;               // `Brithday`; null when not given
    QDate employDate;             // `EmployDate`; null when not given
    QByteArray picture;           // `Picture`: the photo as a bitmap; empty for none

    friend bool operator==(const Person&, const Person&) = default;
};

enum class SaveMode {
    Add,    // a new person: the number must be free
    Change, // the stored person with this number
};

} // namespace tavrel::personnel
