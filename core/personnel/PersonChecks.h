#pragma once

#include "Person.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavrel::personnel {

// Why a person is not saved, in the order the checks run.
enum class PersonProblem {
    None,
    NumberEmpty,       // "Msg83"
    NumberLeadingZero, // "Msg159"
    NumberNotDigits,   // a terminal only takes decimal numbers
    NumberTooLong,     // more than 8 characters; also keeps it within 32 bits
    NumberExists,      // "Msg84" (adding)
    NotFound,          // "Msg115" (changing a person nobody stored)
    CardNotDigits,
    CardTooLarge, // beyond what the widest user record can carry
    CardExists,   // "Msg160": another person holds the card
    PasswordNotDigits,
    PasswordTooLong,  // more than 15 digits
    PasswordTooLarge, // a value of 1048576 or more
    GroupRange,       // `Groupid` outside 0..16
    ModeRange,        // `UserFlag` outside 0..3
    AuthorityRange,   // `MgFlag` outside 0..3
    TextInvalid,      // a text with a tab or line break, or longer than its column
    DepartmentMissing,
    TerminalMissing, // a terminal to pair with is not registered
    DatabaseError,
};

// What the database says about an entry, gathered by the caller before the check.
struct PersonFacts {
    bool numberStored = false; // a person with this number exists
    bool cardTaken = false;    // another person holds the card
    bool departmentExists = true;
    QStringList unknownTerminals; // terminals to pair with that are not registered
    // The texts were written out by the program (a personnel file): tabs and line breaks a
    // terminal once sent are kept rather than refused, so that what was exported comes back.
    bool controlsKept = false;
    // When changing: the person as stored. Only the values that differ from it are checked,
    // so that a person keeps values the checks would not take from an entry (a backup stores
    // what the terminal held) and stays editable.
    std::optional<Person> stored;
};

struct PersonCheck {
    PersonProblem problem = PersonProblem::None;
    QString detail; // the column of TextInvalid, the terminal of TerminalMissing
    bool ok() const { return problem == PersonProblem::None; }
};

// The checks a person passes before being saved: the editor's own, and those that keep every
// stored person sendable to a terminal as they are. The first failing check wins.
PersonCheck CheckPerson(const Person& person, SaveMode mode, const PersonFacts& facts);

// The language key ("Message" section) of a problem; empty for None.
QString PersonProblemKey(PersonProblem problem);
// The message in the active language, with the detail put in.
QString PersonProblemText(const PersonCheck& check);

// True when the entry itself must be corrected, as opposed to what the database holds. A
// department or terminal that does not exist is an entry error: the entry names it.
bool IsEntryRefusal(PersonProblem problem);

} // namespace tavrel::personnel
