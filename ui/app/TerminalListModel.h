#pragma once

#include "engine/OperationRunner.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace tavrel::ui {

// The terminal list `cxListView1`: one row per terminal, the label with its check box and
// reached/unreached image in the first column, the sub-items in the columns after it.
class TerminalListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kLabelColumn = 0;
    static constexpr int kColumnCount = 1 + app::SubItemCount;
    // The sub-item as stored (link mode "2", baud rate code "5", reached "1"), for sorting and
    // for what reads the registry; the display role shows what it means.
    static constexpr int StoredValueRole = Qt::UserRole;

    explicit TerminalListModel(QObject* parent = nullptr);

    void setItems(engine::TerminalList items);
    const engine::TerminalList& items() const { return m_items; }
    // An item changed by an operation (reached mark, model or firmware cache).
    void updateItem(int row, const app::TerminalItem& item);
    void setAllChecked(bool checked);
    void invertChecks();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    engine::TerminalList m_items;
    QIcon m_reached;
    QIcon m_unreached;
};

} // namespace tavrel::ui
