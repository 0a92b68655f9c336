#pragma once

#include "app/DatabaseLocation.h"

#include <QString>
#include <QStringList>

namespace tavrel::personnel {

// The fields a list of persons can be ordered by.
enum class PersonField {
    Userid,
    Cardnum,
    Name,
    Sex,
    Pwd,
    MgFlag,
    Duty,
    Birthday,
    EmployDate,
    Telephone,
    Address,
    Terminals, // the paired terminals, joined by "," in the order of their numbers as text
    Deptid,
    Groupid,
    UserFlag,
};

struct PersonOrder {
    PersonField field = PersonField::Userid;
    bool descending = false;
};

// The terms that order by one field, lowest first; persons alike in all of them have the same
// value of the field.
QStringList OrderKeys(app::SqlDialect dialect, PersonField field);

// The ORDER BY clause (with its leading space) that lists persons as the grid shows them:
// numbers held as text (personnel numbers, cards) by value, texts by their characters alike on
// both databases, an absent value before any other, and persons of the same value by personnel
// number.
QString OrderClause(app::SqlDialect dialect, const PersonOrder& order);

} // namespace tavrel::personnel
