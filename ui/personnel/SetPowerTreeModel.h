#pragma once

#include "personnel/PermissionTree.h"

#include <QAbstractItemModel>
#include <vector>

namespace tavrel::ui {

// The floors and terminals of the permission dialog as a two-level model with check boxes.
// The view's own check-box handling (a click on the box, the space key) lands in setData,
// which hands the node to the tree: the tree decides what else changes with it.
class SetPowerTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit SetPowerTreeModel(QObject* parent = nullptr);

    void setTree(personnel::PermissionTree tree);
    const personnel::PermissionTree& tree() const { return m_tree; }

    // The check box of the node behind an index, by the tree's rules.
    void toggle(const QModelIndex& index);
    // The index of a node of the tree (its position in tree order).
    QModelIndex indexOfNode(std::size_t node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::size_t nodeOf(const QModelIndex& index) const { return std::size_t(index.internalId()); }

    personnel::PermissionTree m_tree;
    std::vector<std::size_t> m_floors;                // node of each top-level row
    std::vector<std::vector<std::size_t>> m_children; // nodes below each floor row
    std::vector<int> m_rows;                          // row of each node below its parent
    std::vector<int> m_parentRows;                    // floor row of each terminal; -1 for floors
};

} // namespace tavrel::ui
