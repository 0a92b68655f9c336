/*
 * Shows the terminal list as a table. Column 0 is the label with its check box and a mark, and
 * column n shows sub-item n - 1. The display role gives ShownSubItem's readable text, while
 * StoredValueRole gives the raw stored code. Only the label's check state can be edited.
 * updateItem replaces a whole row and repaints it only when it differs, and the two mark icons are
 * painted once and shared by every row.
 */
#include "TerminalListModel.h"

#include "MainTexts.h"
#include "TerminalColumnTexts.h"

#include <QPainter>
#include <QPixmap>

namespace tavrel::ui {
namespace {

// On a 14-pixel square the circle is drawn one pixel in, 12 pixels across, with a darker outline.
constexpr int kMarkSize = 14;
const QColor kReachedColour(46, 160, 67);
const QColor kUnreachedColour(207, 34, 46);

QIcon markIcon(const QColor& colour) {
    QPixmap pixmap(kMarkSize, kMarkSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker());
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, kMarkSize - 2, kMarkSize - 2);
    return QIcon(pixmap);
}

// Column captions: the label first, then one per sub-item.
const char* const kColumnCaptions[TerminalListModel::kColumnCount] = {
    "机器编号及名称", "机器编号", "机器名称", "机器序列号", "连接方式", "COM/IP",
    "是否已连接",     "波特率",   "考勤状态", "楼层",       "机型",     "固件版本"};

} // namespace

TerminalListModel::TerminalListModel(QObject* parent)
    : QAbstractTableModel(parent), m_reached(markIcon(kReachedColour)),
      m_unreached(markIcon(kUnreachedColour)) {}

// A full reset: indexes and selections the views held from before no longer apply.
void TerminalListModel::setItems(engine::TerminalList items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// A row outside 0 to rowCount - 1 is ignored.
void TerminalListModel::updateItem(int row, const app::TerminalItem& item) {
    if (row < 0 || row >= rowCount())
        return;
    // Every poll of monitoring reports every terminal: one that is as it was is not
    // repainted, nor are the columns fitted again.
    if (m_items[std::size_t(row)] == item)
        return;
    m_items[std::size_t(row)] = item;
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void TerminalListModel::setAllChecked(bool checked) {
    for (app::TerminalItem& item : m_items)
        item.checked = checked;
    // With no rows, index(-1, 0) would be invalid, so nothing is signalled.
    if (!m_items.empty())
        emit dataChanged(index(0, kLabelColumn), index(rowCount() - 1, kLabelColumn));
}

void TerminalListModel::invertChecks() {
    for (app::TerminalItem& item : m_items)
        item.checked = !item.checked;
    if (!m_items.empty())
        emit dataChanged(index(0, kLabelColumn), index(rowCount() - 1, kLabelColumn));
}

int TerminalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

int TerminalListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TerminalListModel::data(const QModelIndex& index, int role) const {
    // Column 1 maps to sub-item 0.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const app::TerminalItem& item = m_items[std::size_t(index.row())];
    if (index.column() == kLabelColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return item.label();
        case Qt::CheckStateRole:
            return item.checked ? Qt::Checked : Qt::Unchecked;
        case Qt::DecorationRole:
            // The label's mark follows imageIndex, where 0 means reached, not the reached field
            // used by the sub-item column.
            return item.imageIndex() == 0 ? m_reached : m_unreached;
        default:
            return {};
        }
    }
    const int subItem = index.column() - 1;
    switch (role) {
    case Qt::DisplayRole:
        return ShownSubItem(item, subItem);
    case StoredValueRole:
        return item.subItem(subItem);
    case Qt::DecorationRole:
        // That column's text is empty, so the mark and this tooltip carry its state.
        if (subItem == app::SubItemReached)
            return item.reached ? m_reached : m_unreached;
        return {};
    case Qt::ToolTipRole:
        if (subItem == app::SubItemReached)
            return app::LangText(
                QStringLiteral("Resource"),
                item.reached ? QStringLiteral("MachineLink2") : QStringLiteral("MachineLink1"),
                item.reached ? QStringLiteral("连接状态：正常") : QStringLiteral("连接状态：异常"));
        return {};
    default:
        return {};
    }
}

bool TerminalListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kLabelColumn || role != Qt::CheckStateRole)
        return false;
    // Accepts a Qt::CheckState or a plain int, where 2 is Qt::Checked. Any other value unchecks
    // the box.
    m_items[std::size_t(index.row())].checked =
        value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TerminalListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the label column gets a check box.
    if (index.isValid() && index.column() == kLabelColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TerminalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    // Section 4 looks up "cxListView1.Columns[4]" and falls back to "连接方式".
    return MainCaption(QStringLiteral("cxListView1.Columns[%1]").arg(section),
                       kColumnCaptions[section]);
}

} // namespace tavrel::ui
