#pragma once

#include "personnel/DepartmentTree.h"

#include <QTreeWidget>
#include <optional>

namespace tavrel::ui {

// A tree of the departments (`cxTreeView1` of the personnel panel and of the move dialog):
// each node's text is `DeptName` and it carries its `Deptid`.
class DepartmentTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit DepartmentTreeWidget(QWidget* parent = nullptr);

    // Rebuilds the nodes, expands them all and selects the tree's default department.
    void showTree(const personnel::DepartmentTree& tree);
    std::optional<int> selectedDepartment() const;
    QTreeWidgetItem* itemOf(int departmentId) const;
    static int DepartmentOf(const QTreeWidgetItem* item);
    // A node for a department just added under `parent` (a top-level one without a parent).
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, int departmentId, const QString& name);

protected:
    // A press on a node selects it, whatever the button.
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace tavrel::ui
