/*
 * Serves the record grid from a forward-only cursor. open() runs the query and reads one chunk of
 * kChunkRows rows, and each fetchMore() appends the next chunk. When the cursor has no next row,
 * readRows drops it and canFetchMore turns false. Rows stay in memory as read and are shown as
 * text, one column per record field plus a verify-mode name. Captions start from the built-in
 * table, and setCaption replaces them and signals the header.
 */
#include "records/RecordGridModel.h"

#include "records/VerifyModes.h"

#include <array>

namespace tavrel::ui {

namespace {

struct ColumnDesign {
    const char* caption;
    int width; // 0: the view's default
};

// The record grid's columns, in order: caption and width.
constexpr std::array<ColumnDesign, RecordGridModel::ColumnCount> kColumns{{
    {"编号", 60},
    {"姓名", 80},
    {"日期/时间", 120},
    {"状态", 70},
    {"状态说明", 100},
    {"机器号", 0},
    {"机器序列号", 80},
    {"机器名称", 100},
    {"部门", 100},
    {"职务", 80},
    {"工作码", 70},
    {"比对方式", 100},
    {"比对方式", 110},
}};

// Year-month-day and time to the second on a 24-hour clock.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

RecordGridModel::RecordGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // One caption per column from the start, so setCaption and headerData can index m_captions by
    // any valid column.
    for (int column = 0; column < ColumnCount; ++column)
        m_captions << DefaultCaption(column);
}

RecordGridModel::~RecordGridModel() = default;

QString RecordGridModel::ColumnName(int column) {
    // Names count from 1: column 0 gives "cxGrid3DBTableView1Column1".
    return QStringLiteral("cxGrid3DBTableView1Column%1").arg(column + 1);
}

QString RecordGridModel::DefaultCaption(int column) {
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromUtf8(kColumns[std::size_t(column)].caption);
}

int RecordGridModel::DesignWidth(int column) {
    if (column < 0 || column >= ColumnCount)
        return 0;
    return kColumns[std::size_t(column)].width;
}

bool RecordGridModel::open(const app::DatabaseConnection& connection,
                           const records::RecordRange& range) {
    // Closing first empties the grid and releases any earlier cursor, so a refused query leaves
    // the model empty.
    close();
    m_error.clear();
    auto cursor = std::make_unique<records::RecordCursor>(connection);
    if (!cursor->open(range, records::RecordOrder::PersonThenTime)) {
        m_error = cursor->error();
        return false;
    }
    m_cursor = std::move(cursor);
    m_open = true;
    // The first chunk goes into a local vector and replaces the rows in one reset. A result
    // shorter than kChunkRows has already had its cursor dropped by readRows.
    std::vector<records::ListedRecord> first;
    readRows(kChunkRows, first);
    // A non-empty error after the first chunk closes the model again and the open fails.
    if (!m_error.isEmpty()) {
        close();
        return false;
    }
    beginResetModel();
    m_rows = std::move(first);
    endResetModel();
    return true;
}

void RecordGridModel::close() {
    if (m_cursor)
        m_cursor->close();
    m_cursor.reset();
    m_open = false;
    beginResetModel();
    m_rows.clear();
    // Gives back the memory of a long listing, not only its size.
    m_rows.shrink_to_fit();
    endResetModel();
}

void RecordGridModel::readRows(int count, std::vector<records::ListedRecord>& rows) {
    rows.reserve(rows.size() + std::size_t(count));
    // The loop also stops once the cursor is gone, so reads after the end add nothing.
    for (int i = 0; i < count && m_cursor; ++i) {
        if (m_cursor->next()) {
            rows.push_back(m_cursor->record());
            continue;
        }
        // The end, or a failure part-way: either way nothing more comes. The rows read so far
        // stay listed; the cursor's log tells about the failure.
        m_error = m_cursor->error();
        m_cursor->close();
        m_cursor.reset();
    }
}

void RecordGridModel::setCaption(int column, const QString& caption) {
    // An unchanged caption emits nothing, so reapplying the same language repaints no header.
    if (column < 0 || column >= ColumnCount || m_captions[column] == caption)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const records::ListedRecord& row = m_rows[std::size_t(index.row())];
    switch (index.column()) {
    case UseridColumn:
        return row.userid;
    case NameColumn:
        return row.name;
    case CheckTimeColumn:
        return row.checkTime.toString(kTimeFormat);
    case CheckTypeColumn:
        return row.checkType;
    case StatusTextColumn:
        return row.statusText;
    case SensoridColumn:
        return row.sensorid;
    case ClientidColumn:
        return row.clientid;
    case ClientNameColumn:
        return row.clientName;
    case DeptNameColumn:
        return row.deptName;
    case DutyColumn:
        return row.duty;
    case WorkTypeColumn:
        return row.workType;
    case AttFlagColumn:
        return row.attFlag;
    case VerifyModeColumn:
        // `cxGrid3DBTableView1Column13CustomDrawCell`: the name of the hidden column's value;
        // a value outside the table leaves the cell empty.
        return records::VerifyModeName(row.attFlag);
    default:
        return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_captions[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable, so the grid stays read-only.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool RecordGridModel::canFetchMore(const QModelIndex& parent) const {
    // True while the cursor remains, even with no row left. With exactly 1000 rows, open and the
    // first fetchMore read 500 each. The second fetchMore reads none, drops the cursor and inserts
    // nothing.
    return !parent.isValid() && m_cursor != nullptr;
}

void RecordGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_cursor)
        return;
    std::vector<records::ListedRecord> more;
    readRows(kChunkRows, more);
    if (more.empty())
        return;
    // Rows are appended after those listed: with 500 listed and 120 read, rows 500 through 619 are
    // inserted.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    endInsertRows();
}

} // namespace tavrel::ui
