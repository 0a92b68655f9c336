/*
 * Keeps the real-time grid's rows in a deque ordered by time and serves them as display-only
 * cells. The column captions start from kColumns and can be replaced one by one through
 * setCaption. addRows places each incoming batch as one or more runs of rows. Each run is wrapped
 * in its own insert notification, and the ranges are returned for column widening. The verify-mode
 * name is worked out whenever a cell is read, so a language change only has to signal that its
 * column changed.
 */
#include "monitoring/MonitorGridModel.h"

#include "records/VerifyModes.h"

#include <algorithm>
#include <iterator>

namespace tavrel::ui {
namespace {

struct ColumnDesign {
    const char* caption;
    int width;
};
// Entries are indexed by Column, so their order must match the enum, and the array has exactly
// ColumnCount entries.
constexpr ColumnDesign kColumns[MonitorGridModel::ColumnCount] = {
    {"编号", 60},  {"姓名", 80},       {"日期/时间", 120}, {"状态说明", 100},
    {"机器号", 0}, {"机器序列号", 80}, {"机器名称", 100},  {"部门", 100},
    {"职务", 80},  {"工作码", 70},     {"比对方式", 100},  {"比对方式", 110}};

// Compares time only, so rows with equal times count as equivalent for the sort and for both
// upper_bound searches.
bool Earlier(const monitoring::MonitorRow& a, const monitoring::MonitorRow& b) {
    return a.time < b.time;
}

} // namespace

MonitorGridModel::MonitorGridModel(QObject* parent) : QAbstractTableModel(parent) {
    for (const ColumnDesign& column : kColumns)
        m_captions << QString::fromUtf8(column.caption);
}

QString MonitorGridModel::ColumnName(int column) {
    return QStringLiteral("cxGrid1DBTableView1Column%1").arg(column + 1);
}

QString MonitorGridModel::DefaultCaption(int column) {
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kColumns[column].caption)
                                               : QString();
}

int MonitorGridModel::DesignWidth(int column) {
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

std::vector<MonitorGridModel::RowRange>
MonitorGridModel::addRows(std::vector<monitoring::MonitorRow> rows) {
    // A stable sort keeps rows with equal times in the order they arrived.
    std::stable_sort(rows.begin(), rows.end(), Earlier);
    // Each run goes after the ones before it, so that none moves a run already placed.
    std::vector<RowRange> placed;
    auto next = rows.begin();
    while (next != rows.end()) {
        // The rows that go in at the same place go in together.
        const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), *next, Earlier);
        auto runEnd = std::next(next);
        // The run takes every incoming row earlier than *at, which all belong before it. Example:
        // existing 10, 20, 30 and incoming 5, 15, 20, 40 give runs {0,1}, {2,1}, {4,1} and {6,1}.
        if (at != m_rows.end())
            runEnd = std::upper_bound(runEnd, rows.end(), *at,
                                      [](const auto& a, const auto& b) { return !Earlier(b, a); });
        else
            runEnd = rows.end();
        const int first = int(std::distance(m_rows.begin(), at));
        const int count = int(std::distance(next, runEnd));
        // A run always holds at least next, so the count is at least 1.
        beginInsertRows({}, first, first + count - 1);
        m_rows.insert(at, std::make_move_iterator(next), std::make_move_iterator(runEnd));
        endInsertRows();
        // Later runs go in above earlier ones, so the ranges already recorded stay valid in the
        // final model.
        placed.push_back({first, count});
        next = runEnd;
    }
    return placed;
}

void MonitorGridModel::setCaption(int column, const QString& caption) {
    // An out-of-range column or an unchanged caption emits nothing.
    if (column < 0 || column >= ColumnCount || m_captions[column] == caption)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void MonitorGridModel::languageChanged() {
    // Skipped when the model is empty, where rowCount() - 1 would be -1.
    if (!m_rows.empty())
        emit dataChanged(index(0, AttFlagNameColumn), index(rowCount() - 1, AttFlagNameColumn));
}

int MonitorGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonitorGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonitorGridModel::data(const QModelIndex& index, int role) const {
    // Only DisplayRole is answered, so other roles get the view's defaults.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const monitoring::MonitorRow& row = m_rows[std::size_t(index.row())];
    switch (index.column()) {
    case UcodeColumn:
        return row.userid;
    case UnameColumn:
        return row.name;
    case UdateColumn:
        return row.timeText();
    case StatusTextColumn:
        return row.statusText;
    case SensoridColumn:
        return row.terminalNo;
    case SensorNumberColumn:
        return row.serialNo;
    case SensorNameColumn:
        return row.terminalName;
    case UdeptColumn:
        return row.department;
    case UdutyColumn:
        return row.duty;
    case WorktypeColumn:
        return row.workType;
    case AttFlagColumn:
        return row.attFlag;
    case AttFlagNameColumn:
        // In the language shown now, as the record grid names it.
        return records::VerifyModeName(row.attFlag);
    default:
        return {};
    }
}

QVariant MonitorGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags MonitorGridModel::flags(const QModelIndex& index) const {
    // Rows can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tavrel::ui
