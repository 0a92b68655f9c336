#include "timecard/ShiftChoice.h"

namespace tavrel::timecard {

std::optional<int> ChosenShift(const Assignments& assignments, const QString& userid, int deptid,
                               const personnel::DepartmentTree& tree) {
    if (const auto own = assignments.persons.constFind(userid);
        own != assignments.persons.constEnd())
        return *own;
    // The tree holds no department that is its own ancestor, so the walk ends at the top.
    for (const personnel::DepartmentNode* node = tree.find(deptid); node;
         node = tree.find(node->parentId)) {
        if (const auto held = assignments.departments.constFind(node->id);
            held != assignments.departments.constEnd())
            return *held;
    }
    return std::nullopt;
}

} // namespace tavrel::timecard
