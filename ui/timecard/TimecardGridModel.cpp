/*
 * Keeps a report's lines for a lazy, read-only grid. start and clear reset the model around a new
 * or absent shared ReportTable. add feeds batches into that table and lists the first chunk. The
 * view then pulls further chunks through canFetchMore and fetchMore, which only ever grow
 * m_listed. data reads through line(), which caches one row because a view asks for every column
 * of a line in turn. Captions start as built-in defaults for each kind until setCaptions replaces
 * them.
 */
#include "timecard/TimecardGridModel.h"

#include <algorithm>
#include <climits>

namespace tavrel::ui {

namespace {

using timecard::CellKind;
using timecard::ReportKind;

// Eleven columns; index 10 is the day state, matching kStateColumn.
constexpr const char* kTimecardCaptions[] = {"编号",     "姓名",     "部门",     "日期",
                                             "班次",     "首次打卡", "末次打卡", "工作时长",
                                             "迟到(分)", "早退(分)", "状态"};
// Twelve columns, so ColumnCount gives 11 for a time card and 12 for a summary.
constexpr const char* kSummaryCaptions[] = {"编号", "姓名",     "部门",     "应出勤天数",
                                            "出勤", "缺勤",     "迟到",     "迟到(分)",
                                            "早退", "早退(分)", "打卡不全", "工作时长"};

// Builds a new list on every call, so DefaultCaption and ColumnCount pay for it each time.
QStringList Captions(ReportKind kind) {
    QStringList captions;
    if (kind == ReportKind::Summary) {
        for (const char* caption : kSummaryCaptions)
            captions << QString::fromUtf8(caption);
    } else {
        for (const char* caption : kTimecardCaptions)
            captions << QString::fromUtf8(caption);
    }
    return captions;
}

} // namespace

TimecardGridModel::TimecardGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_timecardCaptions(Captions(ReportKind::Timecard)),
      m_summaryCaptions(Captions(ReportKind::Summary)) {}

// For example, Summary with column 0 gives "SummaryColumn1.Caption".
QString TimecardGridModel::CaptionKey(ReportKind kind, int column) {
    return QStringLiteral("%1Column%2.Caption")
        .arg(kind == ReportKind::Summary ? QStringLiteral("Summary") : QStringLiteral("Timecard"))
        .arg(column + 1);
}

QString TimecardGridModel::DefaultCaption(ReportKind kind, int column) {
    // An out-of-range column gives an empty string.
    return Captions(kind).value(column);
}

int TimecardGridModel::ColumnCount(ReportKind kind) {
    return int(Captions(kind).size());
}

void TimecardGridModel::setCaptions(ReportKind kind, const QStringList& captions) {
    (kind == ReportKind::Summary ? m_summaryCaptions : m_timecardCaptions) = captions;
    // The other kind's captions are only stored, and they show once a report of that kind starts.
    if (m_table && m_table->kind() == kind)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TimecardGridModel::setStateTexts(const QHash<QString, QString>& texts) {
    m_stateTexts = texts;
    // Only the state column of listed lines changes, and only time cards have that column.
    if (m_listed > 0 && kind() == ReportKind::Timecard)
        emit dataChanged(index(0, kStateColumn), index(m_listed - 1, kStateColumn));
}

ReportKind TimecardGridModel::kind() const {
    return m_table ? m_table->kind() : ReportKind::Timecard;
}

void TimecardGridModel::start(ReportKind kind, const QDate& from, const QDate& to) {
    // The reset wraps the swap so views never read the old table. Clearing m_cachedRow drops a
    // cached line whose index now means another line.
    beginResetModel();
    m_table = std::make_shared<timecard::ReportTable>(kind, from, to);
    m_listed = 0;
    m_cachedRow = -1;
    endResetModel();
}

void TimecardGridModel::clear() {
    beginResetModel();
    m_table.reset();
    m_listed = 0;
    m_cachedRow = -1;
    endResetModel();
}

void TimecardGridModel::reserve(qsizetype persons) {
    if (m_table)
        m_table->reserve(persons);
}

void TimecardGridModel::add(const PersonDaysBatch& batch) {
    if (!m_table)
        return;
    for (const auto& [person, days] : batch)
        m_table->addPerson(person, days);
    // Lists rows here only until one chunk is shown; after that, scrolling drives fetchMore.
    if (m_listed < kChunkRows)
        fetchMore();
}

int TimecardGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_listed;
}

int TimecardGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount(kind());
}

const timecard::ReportRow& TimecardGridModel::line(int row) const {
    // Assumes m_table is set and row is in range; data checks both before calling.
    if (row != m_cachedRow) {
        m_cached = m_table->row(row);
        m_cachedRow = row;
    }
    return m_cached;
}

QVariant TimecardGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_table || index.row() >= m_listed)
        return {};
    const timecard::ReportCell& cell = line(index.row()).value(index.column());
    // A state word with no translation is shown as the report wrote it.
    if (role == Qt::DisplayRole && index.column() == kStateColumn && kind() == ReportKind::Timecard)
        return m_stateTexts.value(cell.text, cell.text);
    if (role == Qt::DisplayRole || role == Qt::UserRole)
        return cell.text;
    // Numbers and times are right-aligned; text and date cells keep the view's default.
    if (role == Qt::TextAlignmentRole && cell.kind != CellKind::Text && cell.kind != CellKind::Date)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TimecardGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return (kind() == ReportKind::Summary ? m_summaryCaptions : m_timecardCaptions).value(section);
}

Qt::ItemFlags TimecardGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TimecardGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_table && m_listed < m_table->rowCount();
}

void TimecardGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // For example, with 1200 rows and 1000 listed, more = min(200, 500, INT_MAX − 1000) = 200. The
    // INT_MAX term keeps m_listed within int, because the table counts rows in qsizetype.
    const qsizetype more =
        std::min<qsizetype>({m_table->rowCount() - m_listed, kChunkRows, INT_MAX - m_listed});
    beginInsertRows({}, m_listed, m_listed + int(more) - 1);
    m_listed += int(more);
    endInsertRows();
}

} // namespace tavrel::ui
