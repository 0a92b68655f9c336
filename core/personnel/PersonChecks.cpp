/*
 * Checks a person from the editor before it is stored and turns the first problem found into a
 * message. CheckPerson walks the fields in a fixed order and returns at the first failure, taking
 * what it needs to know about stored data (number, card, department, terminals) from the caller's
 * PersonFacts rather than reading it here. PersonProblemKey and defaultText give each problem a
 * language key and a fallback text, which PersonProblemText joins with the check's detail;
 * IsEntryRefusal sorts the problems into two kinds for the caller.
 */
#include "PersonChecks.h"

#include "UserRecord.h"
#include "app/ActiveLanguage.h"

#include <algorithm>
#include <variant>

namespace tavrel::personnel {
namespace {

// One free-text column of `Userinfo`: its name, which becomes the detail of TextInvalid, the
// Person member holding it, and its width in characters.
struct TextColumn {
    const char* column;
    QString Person::*value;
    qsizetype width;
};

// Checked in this order, so where several columns are bad the first one listed is the one
// reported.
constexpr TextColumn kTextColumns[] = {
    {"Name", &Person::name, 50},
    {"Sex", &Person::sex, 10},
    {"IDCard", &Person::idCard, 50},
    {"Nation", &Person::nation, 50},
    {"Polity", &Person::polity, 50},
    {"Duty", &Person::duty, 50},
    {"Educated", &Person::educated, 50},
    {"Specialty", &Person::specialty, 50},
    {"Telephone", &Person::telephone, 50},
    {"Mobile", &Person::mobile, 50},
    {"NativePlace", &Person::nativePlace, 50},
    {"Address", &Person::address, 150},
};

// Shown in one grid cell and one list line: no tabs, breaks or other controls.
bool isUsableText(const QString& text, qsizetype width, bool controlsKept) {
    // The width counts UTF-16 code units as QString::size does, so a character outside the basic
    // plane counts twice. With controlsKept only the width is checked; otherwise tab, carriage
    // return and line feed are refused as Other_Control, together with the Unicode line and
    // paragraph separators.
    return text.size() <= width &&
           (controlsKept || std::none_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                       c == QChar::ParagraphSeparator;
            }));
}

// Maps the card and password refusals of the terminal record onto the editor's problems;
// NumberTooLarge becomes NumberTooLong and CardOutOfRange becomes CardTooLarge.
PersonProblem problemOf(UserRefusal refusal) {
    switch (refusal) {
    case UserRefusal::NumberNotDecimal:
        return PersonProblem::NumberNotDigits;
    case UserRefusal::NumberTooLarge:
        return PersonProblem::NumberTooLong;
    case UserRefusal::PasswordNotDigits:
        return PersonProblem::PasswordNotDigits;
    case UserRefusal::PasswordTooLong:
        return PersonProblem::PasswordTooLong;
    case UserRefusal::PasswordTooLarge:
        return PersonProblem::PasswordTooLarge;
    case UserRefusal::CardNotDecimal:
        return PersonProblem::CardNotDigits;
    case UserRefusal::CardOutOfRange:
        return PersonProblem::CardTooLarge;
    }
    // Reached only for a value outside the listed refusals.
    return PersonProblem::None;
}

// The checks of the number, which names the person: a change cannot change it.
PersonProblem numberProblem(const QString& number, SaveMode mode, const PersonFacts& facts) {
    // The order decides the message: "0123" is reported as a leading zero although it is all
    // digits, "12a" as not digits, and "123456789" (9 characters, over kMaxUseridLength 8) as too
    // long.
    if (number.isEmpty())
        return PersonProblem::NumberEmpty;
    if (number.startsWith(u'0'))
        return PersonProblem::NumberLeadingZero;
    if (std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return PersonProblem::NumberNotDigits;
    if (number.size() > kMaxUseridLength)
        return PersonProblem::NumberTooLong;
    // Stored state decides only once the form is valid: an Add needs a free number, a Change a
    // stored one.
    if (mode == SaveMode::Add && facts.numberStored)
        return PersonProblem::NumberExists;
    if (mode == SaveMode::Change && !facts.numberStored)
        return PersonProblem::NotFound;
    return PersonProblem::None;
}

} // namespace

PersonCheck CheckPerson(const Person& person, SaveMode mode, const PersonFacts& facts) {
    // A stored row is compared against only for a Change whose number is stored and whose row the
    // caller supplied; otherwise every field counts as changed and is checked.
    const Person* stored =
        mode == SaveMode::Change && facts.numberStored && facts.stored ? &*facts.stored : nullptr;
    // For a Change, a field equal to its stored value is not checked again, so a stored value the
    // checks would now refuse does not block editing the other fields.
    const auto changed = [&](const auto Person::*member) {
        return !stored || person.*member != stored->*member;
    };
    // The number is checked only without a stored row, since a Change that has one was already
    // found by that number.
    if (!stored) {
        if (const PersonProblem number = numberProblem(person.userid, mode, facts);
            number != PersonProblem::None)
            return {number, {}};
    }
    // Card and password as a terminal would get them, in the wider of the two record formats;
    // a card too large for the narrower one is refused only when it is sent there. The card's
    // own form first: a malformed card cannot be anybody else's either.
    if (changed(&Person::cardnum)) {
        if (const auto refusal = CardRefusal(UserFormat::UserRecord30, person.cardnum))
            return {problemOf(*refusal), {}};
        // A card that passes its form clashes only when it is not empty, so `cardTaken` is ignored
        // for a person without a card.
        if (!person.cardnum.isEmpty() && facts.cardTaken)
            return {PersonProblem::CardExists, {}};
    }
    if (changed(&Person::pwd)) {
        if (const auto refusal = PasswordRefusal(person.pwd))
            return {problemOf(*refusal), {}};
    }
    // Ranges are inclusive: groups 0 to kMaxGroup (16), verify modes 0 to kMaxVerifyMode (3),
    // authority 0 to kAdministratorFlag.
    if (changed(&Person::groupid) && (person.groupid < 0 || person.groupid > kMaxGroup))
        return {PersonProblem::GroupRange, {}};
    if (changed(&Person::userFlag) && (person.userFlag < 0 || person.userFlag > kMaxVerifyMode))
        return {PersonProblem::ModeRange, {}};
    if (changed(&Person::mgFlag) && (person.mgFlag < 0 || person.mgFlag > kAdministratorFlag))
        return {PersonProblem::AuthorityRange, {}};
    for (const TextColumn& text : kTextColumns) {
        if (changed(text.value) &&
            !isUsableText(person.*text.value, text.width, facts.controlsKept))
            return {PersonProblem::TextInvalid, QString::fromLatin1(text.column)};
    }
    // Only a department that is set and changed is checked; no department at all is accepted, and
    // the detail is the department number.
    if (person.deptid && changed(&Person::deptid) && !facts.departmentExists)
        return {PersonProblem::DepartmentMissing, QString::number(*person.deptid)};
    // Unknown terminals are refused whatever changed, with their numbers joined by commas as the
    // detail, e.g. "3,7".
    if (!facts.unknownTerminals.isEmpty())
        return {PersonProblem::TerminalMissing, facts.unknownTerminals.join(u',')};
    return {};
}

// The key of each problem under the `Message` section; None gives an empty key.
QString PersonProblemKey(PersonProblem problem) {
    switch (problem) {
    case PersonProblem::None:
        return {};
    case PersonProblem::NumberEmpty:
        return QStringLiteral("Msg83");
    case PersonProblem::NumberLeadingZero:
        return QStringLiteral("Msg159");
    case PersonProblem::NumberNotDigits:
        return QStringLiteral("PersonNumberNotDigits");
    case PersonProblem::NumberTooLong:
        return QStringLiteral("PersonNumberTooLong");
    case PersonProblem::NumberExists:
        return QStringLiteral("Msg84");
    case PersonProblem::NotFound:
        return QStringLiteral("Msg115");
    case PersonProblem::CardNotDigits:
        return QStringLiteral("PersonCardNotDigits");
    case PersonProblem::CardTooLarge:
        return QStringLiteral("PersonCardTooLarge");
    case PersonProblem::CardExists:
        return QStringLiteral("Msg160");
    case PersonProblem::PasswordNotDigits:
        return QStringLiteral("PersonPasswordNotDigits");
    case PersonProblem::PasswordTooLong:
        return QStringLiteral("PersonPasswordTooLong");
    case PersonProblem::PasswordTooLarge:
        return QStringLiteral("PersonPasswordTooLarge");
    case PersonProblem::GroupRange:
        return QStringLiteral("PersonGroupRange");
    case PersonProblem::ModeRange:
        return QStringLiteral("PersonModeRange");
    case PersonProblem::AuthorityRange:
        return QStringLiteral("PersonAuthorityRange");
    case PersonProblem::TextInvalid:
        return QStringLiteral("PersonTextInvalid");
    case PersonProblem::DepartmentMissing:
        return QStringLiteral("PersonDeptMissing");
    case PersonProblem::TerminalMissing:
        return QStringLiteral("PersonTerminalMissing");
    case PersonProblem::DatabaseError:
        return QStringLiteral("PersonNotStored");
    }
    return {};
}

namespace {

// The text passed as the default for each key; the texts holding %s take the check's detail.
QString defaultText(PersonProblem problem) {
    switch (problem) {
    case PersonProblem::None:
        return {};
    case PersonProblem::NumberEmpty:
        return QStringLiteral("人员编号不能为空，请输入！");
    case PersonProblem::NumberLeadingZero:
        return QStringLiteral("人员编号首位不能是0，请重新输入！");
    case PersonProblem::NumberNotDigits:
        return QStringLiteral("人员编号只能由数字组成！");
    case PersonProblem::NumberTooLong:
        return QStringLiteral("人员编号不能超过8位！");
    case PersonProblem::NumberExists:
        return QStringLiteral("输入的人员编号已经存在，请重新输入！");
    case PersonProblem::NotFound:
        return QStringLiteral("输入的人员编号不存在，请检查！");
    case PersonProblem::CardNotDigits:
        return QStringLiteral("卡号只能由数字组成！");
    case PersonProblem::CardTooLarge:
        return QStringLiteral("卡号超出终端可存的范围！");
    case PersonProblem::CardExists:
        return QStringLiteral("输入的卡号已经存在，请重新输入！");
    case PersonProblem::PasswordNotDigits:
        return QStringLiteral("密码只能由数字组成！");
    case PersonProblem::PasswordTooLong:
        return QStringLiteral("密码不能超过15位！");
    case PersonProblem::PasswordTooLarge:
        return QStringLiteral("密码数值必须小于1048576！");
    case PersonProblem::GroupRange:
        return QStringLiteral("组号必须在0到16之间！");
    case PersonProblem::ModeRange:
        return QStringLiteral("比对方式必须在0到3之间！");
    case PersonProblem::AuthorityRange:
        return QStringLiteral("用户类型无效！");
    case PersonProblem::TextInvalid:
        return QStringLiteral("%s不能含有制表符或换行，且不能超过字段长度！");
    case PersonProblem::DepartmentMissing:
        return QStringLiteral("部门%s不存在！");
    case PersonProblem::TerminalMissing:
        return QStringLiteral("机器%s未登记！");
    case PersonProblem::DatabaseError:
        return QStringLiteral("人员信息保存失败：%s");
    }
    return {};
}

} // namespace

QString PersonProblemText(const PersonCheck& check) {
    if (check.ok())
        return {};
    // Every %s is replaced by the detail, so a text without %s simply drops it.
    return app::LangText(QStringLiteral("Message"), PersonProblemKey(check.problem),
                         defaultText(check.problem))
        .replace(QStringLiteral("%s"), check.detail);
}

// False for no problem, a clash with a stored number or card, a missing person and a database
// failure; every other problem, a missing department or terminal included, counts as a refusal of
// the entry.
bool IsEntryRefusal(PersonProblem problem) {
    switch (problem) {
    case PersonProblem::None:
    case PersonProblem::NumberExists:
    case PersonProblem::NotFound:
    case PersonProblem::CardExists:
    case PersonProblem::DatabaseError:
        return false;
    default:
        return true;
    }
}

} // namespace tavrel::personnel
