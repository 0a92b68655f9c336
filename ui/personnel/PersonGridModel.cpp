#include "personnel/PersonGridModel.h"

#include "personnel/PersonTemplates.h"
#include "personnel/UserRecord.h"

#include <QBrush>
#include <algorithm>
#include <numeric>

namespace tavrel::ui {
namespace {

const char* const kCaptions[PersonGridModel::ColumnCount] = {
    "编号",     "卡号",     "姓名",  "性别",  "密码", "验证方式", "职务", "出生日期", "聘用日期",
    "联系电话", "联系地址", "指纹1", "指纹2", "机器", "",         "组号", "比对方式"};

QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool WholeNumber(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Personnel numbers, cards and groups are numbers held as text: two numbers compare by value
// (2 before 1001) however long they are, anything else as text.
int CompareCells(const QString& a, const QString& b) {
    if (!WholeNumber(a) || !WholeNumber(b))
        return a.compare(b);
    const auto significant = [](const QString& digits) {
        qsizetype zeros = 0;
        while (zeros + 1 < digits.size() && digits[zeros] == u'0')
            ++zeros;
        return QStringView(digits).mid(zeros);
    };
    const QStringView left = significant(a);
    const QStringView right = significant(b);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

PersonGridModel::PersonGridModel(const QString& programFolder, QObject* parent)
    : QAbstractTableModel(parent), m_folder(programFolder) {
    for (const char* caption : kCaptions)
        m_captions << QString::fromUtf8(caption);
}

QString PersonGridModel::ColumnName(int column) {
    return QStringLiteral("cxGrid2DBTableView1Column%1").arg(column + 1);
}

QString PersonGridModel::DefaultCaption(int column) {
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kCaptions[column]) : QString();
}

bool PersonGridModel::HiddenColumn(int column) {
    return column == PwdColumn || column == MgFlagColumn || column >= DeptidColumn;
}

void PersonGridModel::setPersons(std::vector<personnel::Person> persons,
                                 std::map<QString, QStringList> terminals) {
    beginResetModel();
    m_persons = std::move(persons);
    m_terminals = std::move(terminals);
    m_listed = std::min(int(m_persons.size()), kPageRows);
    endResetModel();
}

void PersonGridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= ColumnCount)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int PersonGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_listed;
}

int PersonGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PersonGridModel::text(const personnel::Person& person, int column) const {
    switch (column) {
    case UseridColumn:
        return person.userid;
    case CardnumColumn:
        return person.cardnum;
    case NameColumn:
        return person.name;
    case SexColumn:
        return person.sex;
    case PwdColumn:
        return person.pwd;
    case MgFlagColumn:
        return QString::number(person.mgFlag);
    case DutyColumn:
        return person.duty;
    case BirthdayColumn:
        return DateText(person.birthday);
    case EmployDateColumn:
        return DateText(person.employDate);
    case TelephoneColumn:
        return person.telephone;
    case AddressColumn:
        return person.address;
    case TerminalsColumn: {
        const auto found = m_terminals.find(person.userid);
        return found == m_terminals.end() ? QString() : found->second.join(u',');
    }
    case DeptidColumn:
        return person.deptid ? QString::number(*person.deptid) : QString();
    case GroupidColumn:
        return QString::number(person.groupid);
    case UserFlagColumn:
        return QString::number(person.userFlag);
    default:
        return {};
    }
}

QVariant PersonGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_listed)
        return {};
    const personnel::Person& shown = person(index.row());
    const bool finger = index.column() == Finger1Column || index.column() == Finger2Column;
    switch (role) {
    case Qt::DisplayRole:
        return finger ? QVariant() : QVariant(text(shown, index.column()));
    case HasFingerprintRole:
        // Asked for the rows drawn only, so the files are looked at as the grid scrolls.
        return finger ? QVariant(personnel::HasFingerprint(m_folder, shown.userid,
                                                           index.column() == Finger1Column ? 1 : 2))
                      : QVariant();
    case Qt::ForegroundRole:
        if (shown.mgFlag == personnel::kAdministratorFlag)
            return QBrush(Qt::red);
        return {};
    default:
        return {};
    }
}

QVariant PersonGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PersonGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool PersonGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_listed < int(m_persons.size());
}

void PersonGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const int more = std::min(kPageRows, int(m_persons.size()) - m_listed);
    beginInsertRows({}, m_listed, m_listed + more - 1);
    m_listed += more;
    endInsertRows();
}

void PersonGridModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount || column == Finger1Column || column == Finger2Column)
        return;
    // Each key made once rather than at every comparison.
    std::vector<QString> keys;
    keys.reserve(m_persons.size());
    for (const personnel::Person& shown : m_persons)
        keys.push_back(text(shown, column));
    std::vector<std::size_t> rows(m_persons.size());
    std::iota(rows.begin(), rows.end(), std::size_t(0));
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        return order == Qt::AscendingOrder ? CompareCells(keys[a], keys[b]) < 0
                                           : CompareCells(keys[b], keys[a]) < 0;
    });
    std::vector<personnel::Person> sorted;
    sorted.reserve(m_persons.size());
    for (std::size_t index : rows)
        sorted.push_back(std::move(m_persons[index]));
    // A reset rather than a layout change: the selection of the old order means nothing now.
    // The view starts again from the top, so it is handed the first page only.
    beginResetModel();
    m_persons = std::move(sorted);
    m_listed = std::min(int(m_persons.size()), kPageRows);
    endResetModel();
}

} // namespace tavrel::ui
