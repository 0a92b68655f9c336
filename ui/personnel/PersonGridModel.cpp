/*
 * Backs the personnel grid with an ordered list of person numbers and a small cache of pages of
 * full rows. `list` and `sort` ask the reader for a listing under a new ticket, and `showListing`
 * accepts only the newest ticket, resetting the model and seeding page 0. `data` calls `pageOf`,
 * which asks the reader for a missing page once. `showRows` stores each page that arrives and
 * drops the pages farthest from it beyond `kPagesKept`. Request numbers map each reply to its
 * page.
 */
#include "personnel/PersonGridModel.h"

#include "personnel/PersonTemplates.h"
#include "personnel/UserRecord.h"

#include <QBrush>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

namespace tavrel::ui {
namespace {

// Used only to log pages the database refused.
Q_LOGGING_CATEGORY(lcPersonGrid, "tavrel.ui.persongrid")

const char* const kCaptions[PersonGridModel::ColumnCount] = {
    "编号",     "卡号",     "姓名",  "性别",  "密码", "验证方式", "职务", "出生日期", "聘用日期",
    "联系电话", "联系地址", "指纹1", "指纹2", "机器", "",         "组号", "比对方式"};

// A null birthday or employ date shows as an empty cell.
QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// The captions are copied so `setCaption` can replace one per language. Both reader signals carry
// a number that matches a reply to its request.
PersonGridModel::PersonGridModel(const QString& programFolder, const QString& connectionString,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_folder(programFolder),
      m_reader(new personnel::PersonReader(connectionString, programFolder, this)) {
    for (const char* caption : kCaptions)
        m_captions << QString::fromUtf8(caption);
    connect(m_reader, &personnel::PersonReader::listed, this, &PersonGridModel::showListing);
    connect(m_reader, &personnel::PersonReader::rowsRead, this, &PersonGridModel::showRows);
}

// Column 0 gives "cxGrid2DBTableView1Column1".
QString PersonGridModel::ColumnName(int column) {
    return QStringLiteral("cxGrid2DBTableView1Column%1").arg(column + 1);
}

QString PersonGridModel::DefaultCaption(int column) {
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kCaptions[column]) : QString();
}

// Hides the password, the flag column and everything from `DeptidColumn` on: department, group and
// compare mode.
bool PersonGridModel::HiddenColumn(int column) {
    return column == PwdColumn || column == MgFlagColumn || column >= DeptidColumn;
}

// The fingerprint columns map to `Userid`, but `sort` never passes them. Out-of-range columns also
// give `Userid`.
personnel::PersonField PersonGridModel::FieldOf(int column) {
    using personnel::PersonField;
    static const PersonField kFields[ColumnCount] = {
        PersonField::Userid,    PersonField::Cardnum,   PersonField::Name,
        PersonField::Sex,       PersonField::Pwd,       PersonField::MgFlag,
        PersonField::Duty,      PersonField::Birthday,  PersonField::EmployDate,
        PersonField::Telephone, PersonField::Address,   PersonField::Userid,
        PersonField::Userid,    PersonField::Terminals, PersonField::Deptid,
        PersonField::Groupid,   PersonField::UserFlag};
    return column >= 0 && column < ColumnCount ? kFields[column] : PersonField::Userid;
}

// `m_queried` lets `sort` re-list only after a first query exists.
void PersonGridModel::list(const personnel::PersonQuery& query) {
    m_query = query;
    m_queried = true;
    requestList();
}

// Each listing gets a fresh ticket. If list 4 is followed by a sort as 5, the reply for 4 fails
// the check in `showListing`.
void PersonGridModel::requestList() {
    m_reader->list(++m_ticket, m_query, m_order, kPageRows);
}

// The empty listing goes straight to `showListing` with a fresh ticket, so a pending reply is
// discarded and `listing()` turns false.
void PersonGridModel::listNobody() {
    personnel::PersonListing nobody;
    nobody.first.ok = true;
    showListing(++m_ticket, nobody);
}

// Only the newest listing is shown. The reset surrounds the swap of numbers and the clearing of
// every page map, so views never pair new rows with old pages.
void PersonGridModel::showListing(int ticket, const personnel::PersonListing& listing) {
    if (ticket != m_ticket)
        return;
    beginResetModel();
    QStringList replaced =
        std::exchange(m_userids, listing.first.ok ? listing.userids : QStringList());
    m_pages.clear();
    m_requested.clear();
    m_pageOfRequest.clear();
    if (listing.first.ok && !m_userids.isEmpty()) {
        // The listing carries its first page, so page 0 needs no separate read and is marked as
        // asked for.
        m_pages[0] = {listing.first.persons, listing.first.terminals};
        m_requested.insert(0);
    }
    m_shownTicket = ticket;
    endResetModel();
    // The replaced list goes to the reader only after the reset has ended.
    m_reader->release(std::move(replaced));
    emit listed(listing.first.ok, listing.first.error);
}

// Row 450 gives page 2, asking for the numbers of rows 400 to 599. The insert fails for a page
// already asked for, so each page is requested at most once until dropped. The members it changes
// are mutable because `data` is const.
const PersonGridModel::Page* PersonGridModel::pageOf(int row) const {
    const int page = row / kPageRows;
    const auto found = m_pages.find(page);
    if (found != m_pages.end())
        return &found->second;
    if (m_requested.insert(page).second) {
        m_pageOfRequest[++m_lastRequest] = page;
        m_reader->read(m_lastRequest, m_userids.mid(page * kPageRows, kPageRows));
    }
    return nullptr;
}

// Request numbers are cleared by `showListing`, so a reply for an earlier list finds no entry.
void PersonGridModel::showRows(int ticket, const personnel::PersonRows& rows) {
    const auto request = m_pageOfRequest.find(ticket);
    if (request == m_pageOfRequest.end())
        return; // for a list no longer shown
    const int page = request->second;
    m_pageOfRequest.erase(request);
    const int first = page * kPageRows;
    // The last page may be short. With 450 persons, page 2 spans rows 400 to 449.
    const int last = first + int(rows.userids.size()) - 1;
    if (rows.skipped) {
        // Scrolled past before it was read: asked for again should its rows be drawn now.
        m_requested.erase(page);
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
        return;
    }
    // A page the database would not give stays blank rather than being asked for at every
    // paint; the next list asks again.
    if (!rows.ok) {
        qCWarning(lcPersonGrid) << "persons not read:" << rows.error;
        // The page stays in `m_requested`, so it is not asked for again.
        return;
    }
    m_pages[page] = {rows.persons, rows.terminals};
    // Only the pages around those being looked at stay: what is dropped goes a page at a
    // time, not all at once when the list is replaced.
    while (int(m_pages.size()) > kPagesKept) {
        const auto farthest =
            std::max_element(m_pages.begin(), m_pages.end(), [page](const auto& a, const auto& b) {
                return std::abs(a.first - page) < std::abs(b.first - page);
            });
        m_requested.erase(farthest->first);
        m_pages.erase(farthest);
    }
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void PersonGridModel::setCaption(int column, const QString& caption) {
    // Out-of-range columns are ignored, and only the changed header is redrawn.
    if (column < 0 || column >= ColumnCount)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int PersonGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_userids.size());
}

int PersonGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The fingerprint and terminal columns fall to the empty default; `data` handles them.
QString PersonGridModel::text(const personnel::Person& person, int column) {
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
    // Guards rows past the list, for example after a reset the view has not yet seen.
    if (!index.isValid() || index.row() >= int(m_userids.size()))
        return {};
    const Page* page = pageOf(index.row());
    if (!page) // until its page comes, a row shows its number alone
        return role == Qt::DisplayRole && index.column() == UseridColumn
                   ? QVariant(m_userids[index.row()])
                   : QVariant();
    // The row's position inside its page, for example row 450 is entry 50 of page 2.
    const personnel::Person& shown = page->persons.at(std::size_t(index.row() % kPageRows));
    const bool finger = index.column() == Finger1Column || index.column() == Finger2Column;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == TerminalsColumn) {
            const auto found = page->terminals.find(shown.userid);
            // A person paired with terminals A and B shows "A,B". An unpaired person shows an
            // empty cell.
            return found == page->terminals.end() ? QString() : found->second.join(u',');
        }
        return finger ? QVariant() : QVariant(text(shown, index.column()));
    case HasFingerprintRole:
        // Asked for the rows drawn only, so the files are looked at as the grid scrolls.
        return finger ? QVariant(personnel::HasFingerprint(m_folder, shown.userid,
                                                           index.column() == Finger1Column ? 1 : 2))
                      : QVariant();
    // Rows with the administrator flag draw in red; all others use the view's colour.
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
    // Rows are selectable but never editable.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void PersonGridModel::sort(int column, Qt::SortOrder order) {
    // Fingerprint columns and columns out of range keep the current order.
    if (column < 0 || column >= ColumnCount || column == Finger1Column || column == Finger2Column)
        return;
    m_order = {FieldOf(column), order == Qt::DescendingOrder};
    // The database orders the whole result; the view starts again from the top of it.
    if (m_queried)
        requestList();
}

} // namespace tavrel::ui
