#pragma once

#include "DepartmentTree.h"
#include "Person.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrel::personnel {

// The columns of a personnel file. The photo is never in one, nor is the password written
// out: a list handed to other systems should not carry what opens a door.
enum class PersonColumn {
    Number,
    Name,
    Card,
    Password, // read only
    Department,
    Group,
    VerifyMode,
    Authority,
    Sex,
    Phone,
    Mobile,
    IdCard,
    Nation,
    Polity,
    Duty,
    Education,
    Specialty,
    NativePlace,
    Address,
    Birthday,
    EmployDate,
    Terminals,
};

// The heading the export writes: the column's caption in the active language (see
// PersonColumnCaptions.h).
QString PersonColumnHeading(PersonColumn column);
// The column a heading names: a caption of the program in any of its languages, the English
// heading of earlier exports or a usual other name, in any case, with blanks, "_", "-", "."
// and a closing colon ignored ("Card No", "card_number", "卡号:"); nothing for any other
// heading.
std::optional<PersonColumn> PersonColumnOfHeading(const QString& heading);
// The columns the export writes, in order.
const std::vector<PersonColumn>& ExportedPersonColumns();

// "Head office/Sales": the names from the top-level department down; empty for none. A "/" or
// "\" of a name is written "\/" or "\\", so that "A/B" stays one department's name.
QString DepartmentPath(const DepartmentTree& tree, std::optional<int> id);
// The department a path names, or a name alone (names are unique), or a name holding "/"
// typed without backslashes, or else the last name of the path (the head office of another
// database may have another name); nothing when none does.
std::optional<int> DepartmentOfPath(const DepartmentTree& tree, const QString& path);

// The cell of a person in a column.
QString PersonCell(const Person& person, PersonColumn column, const DepartmentTree& tree,
                   const QStringList& terminals);

// Why a cell cannot be taken.
enum class CellProblem {
    None,
    NotWholeNumber, // group, verify mode or authority
    DateInvalid,
    DepartmentUnknown,
};

// Puts a cell into the person (or the terminals, for Terminals). Texts and the number are
// taken as they stand, blanks included (what is entered is what is stored, on every entry
// path); blanks around a whole number, a date, a department path or a terminal list are
// ignored. Blank department cells keep the department; blank group, mode and authority cells
// keep theirs; an empty cell of any other column empties its field.
CellProblem ApplyPersonCell(Person& person, QStringList& terminals, PersonColumn column,
                            const QString& cell, const DepartmentTree& tree);

} // namespace tavrel::personnel
