/*
 * Shows a department tree in a one-column QTreeWidget, keeping each department's id in column 0
 * under Qt::UserRole. showTree rebuilds every node from the tree's flat node list, which must come
 * in depth-first order with depths; selectedDepartment, itemOf and DepartmentOf all read the
 * stored id back.
 */
#include "personnel/DepartmentTreeWidget.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace tavrel::ui {
namespace {
constexpr int kDepartmentRole = Qt::UserRole;
}

DepartmentTreeWidget::DepartmentTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("cxTreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DepartmentTreeWidget::showTree(const personnel::DepartmentTree& tree) {
    clear();
    // Each node's parent is the last node one level up. For depths 0,1,1,0 A is top-level, B and C
    // both cut the path to [A] and hang under A, and D cuts it to nothing and is top-level again.
    std::vector<QTreeWidgetItem*> path; // the last node at each depth
    for (const personnel::DepartmentNode& node : tree.nodes()) {
        path.resize(std::size_t(node.depth));
        QTreeWidgetItem* parent = path.empty() ? nullptr : path.back();
        path.push_back(addNode(parent, node.id, node.name));
    }
    expandAll();
    // When the default department has no item, itemOf gives null and nothing ends up current.
    if (const auto chosen = tree.defaultDepartment())
        setCurrentItem(itemOf(*chosen));
}

QTreeWidgetItem* DepartmentTreeWidget::addNode(QTreeWidgetItem* parent, int departmentId,
                                               const QString& name) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, name);
    item->setData(0, kDepartmentRole, departmentId);
    return item;
}

std::optional<int> DepartmentTreeWidget::selectedDepartment() const {
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    return DepartmentOf(chosen.front());
}

QTreeWidgetItem* DepartmentTreeWidget::itemOf(int departmentId) const {
    // The iterator needs a non-const tree; it walks every item in order and the first with the id
    // wins.
    for (QTreeWidgetItemIterator it(const_cast<DepartmentTreeWidget*>(this)); *it; ++it) {
        if (DepartmentOf(*it) == departmentId)
            return *it;
    }
    return nullptr;
}

int DepartmentTreeWidget::DepartmentOf(const QTreeWidgetItem* item) {
    // A null item reads as department 0.
    return item ? item->data(0, kDepartmentRole).toInt() : 0;
}

void DepartmentTreeWidget::mousePressEvent(QMouseEvent* event) {
    // The item is made current before the base handling, so right and middle presses select it
    // too.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
        setCurrentItem(item);
    QTreeWidget::mousePressEvent(event);
}

} // namespace tavrel::ui
