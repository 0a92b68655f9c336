#pragma once

#include "personnel/DepartmentTree.h"

#include <QHash>
#include <QString>
#include <optional>

namespace tavrel::timecard {

// Which shift was given to whom: persons by personnel number, departments by id.
struct Assignments {
    QHash<QString, int> persons;
    QHash<int, int> departments;
};

// The shift that holds for a person of the department: the person's own, else that of the
// nearest department up the tree that has one; nothing when none has.
std::optional<int> ChosenShift(const Assignments& assignments, const QString& userid, int deptid,
                               const personnel::DepartmentTree& tree);

} // namespace tavrel::timecard
