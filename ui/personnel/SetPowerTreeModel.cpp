/*
 * Shows a PermissionTree, held as a flat list of nodes in tree order, as a two-level Qt item
 * model: floors at the top and each terminal under the floor before it. setTree builds the row
 * lookup tables once. Each index carries its node's position in the flat list as its internal id,
 * so index, parent, rowCount and data read the tables without searching. Check changes pass
 * through toggle, which lets the tree apply its own rules and then reports every check box as
 * changed.
 */
#include "personnel/SetPowerTreeModel.h"

namespace tavrel::ui {

SetPowerTreeModel::SetPowerTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void SetPowerTreeModel::setTree(personnel::PermissionTree tree) {
    beginResetModel();
    m_tree = std::move(tree);
    // The tables are rebuilt inside the reset, so views never see them out of step with the tree.
    m_floors.clear();
    m_children.clear();
    m_rows.assign(m_tree.nodes().size(), 0);
    m_parentRows.assign(m_tree.nodes().size(), -1);
    // A floor opens a new top-level row, and each following terminal becomes the next child of the
    // latest floor. Nodes [F1, T1, T2, F2, T3] give floors {0,3}, children {{1,2},{4}}, rows
    // {0,0,1,1,0} and parent rows {-1,0,0,-1,1}.
    for (std::size_t node = 0; node < m_tree.nodes().size(); ++node) {
        if (m_tree.nodes()[node].isFloor()) {
            m_rows[node] = int(m_floors.size());
            m_floors.push_back(node);
            m_children.emplace_back();
        } else if (!m_floors.empty()) {
            m_rows[node] = int(m_children.back().size());
            m_parentRows[node] = int(m_floors.size()) - 1;
            m_children.back().push_back(node);
        }
    }
    endResetModel();
}

void SetPowerTreeModel::toggle(const QModelIndex& index) {
    if (!index.isValid())
        return;
    m_tree.toggle(nodeOf(index));
    // A toggle may change a whole floor and the floor above a terminal: the tree is small,
    // so every check box is redrawn.
    const QList<int> roles{Qt::CheckStateRole};
    // A dataChanged range must share one parent, so one signal covers all floor rows and one more
    // covers each floor's terminals.
    if (!m_floors.empty())
        emit dataChanged(indexOfNode(m_floors.front()), indexOfNode(m_floors.back()), roles);
    for (const auto& children : m_children) {
        if (!children.empty())
            emit dataChanged(indexOfNode(children.front()), indexOfNode(children.back()), roles);
    }
}

QModelIndex SetPowerTreeModel::indexOfNode(std::size_t node) const {
    // A node past the end of the tables gives an invalid index.
    if (node >= m_rows.size())
        return {};
    return createIndex(m_rows[node], 0, quintptr(node));
}

QModelIndex SetPowerTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_floors.size()) ? indexOfNode(m_floors[std::size_t(row)]) : QModelIndex();
    const int floorRow = m_rows[nodeOf(parent)];
    // A parent row of 0 or more marks a terminal, and terminals have no children.
    if (m_parentRows[nodeOf(parent)] >= 0 || floorRow >= int(m_children.size()))
        return {};
    const auto& children = m_children[std::size_t(floorRow)];
    return row < int(children.size()) ? indexOfNode(children[std::size_t(row)]) : QModelIndex();
}

QModelIndex SetPowerTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    // Floors hold -1 here, so their parent is the invalid root index.
    const int floorRow = m_parentRows[nodeOf(child)];
    return floorRow < 0 ? QModelIndex() : indexOfNode(m_floors[std::size_t(floorRow)]);
}

int SetPowerTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_floors.size());
    if (parent.column() != 0 || m_parentRows[nodeOf(parent)] >= 0)
        return 0;
    // For a floor, m_rows holds its top-level row, which is also its slot in m_children.
    return int(m_children[std::size_t(m_rows[nodeOf(parent)])].size());
}

int SetPowerTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SetPowerTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const personnel::PermissionNode& node = m_tree.nodes()[nodeOf(index)];
    switch (role) {
    case Qt::DisplayRole:
        return node.text;
    case Qt::CheckStateRole:
        // The state goes out as an int, the form in which Qt's check-box handling compares it.
        return int(node.checked ? Qt::Checked : Qt::Unchecked);
    default:
        return {};
    }
}

bool SetPowerTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Any state but Unchecked, PartiallyChecked included, counts as checked. Toggling happens only
    // on a difference, so setting the current state changes nothing yet still returns true.
    const bool checked = value.toInt() != Qt::Unchecked;
    if (checked != m_tree.nodes()[nodeOf(index)].checked)
        toggle(index);
    return true;
}

Qt::ItemFlags SetPowerTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only: the check box is the only thing a node lets change.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace tavrel::ui
