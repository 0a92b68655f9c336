#pragma once

#include "personnel/PersonReader.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace tavrel::ui {

// The personnel grid's table view `cxGrid2DBTableView1`: the persons of the last search or
// department filter with their paired terminals. Read-only. The database orders the persons
// and hands over their numbers; the rest of a row is read a page at a time, off the window's
// thread, when the view first asks for it, so a table of tens of thousands lists at once and
// sorting asks the database for the new order rather than reordering rows here.
class PersonGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns; the transfers read them by these indexes.
    enum Column {
        UseridColumn,
        CardnumColumn,
        NameColumn,
        SexColumn,
        PwdColumn,    // hidden
        MgFlagColumn, // hidden; "3" draws the row in red
        DutyColumn,
        BirthdayColumn,
        EmployDateColumn,
        TelephoneColumn,
        AddressColumn,
        Finger1Column, // drawn: fingerprint 1 present
        Finger2Column, // drawn: fingerprint 2 present
        TerminalsColumn,
        DeptidColumn,   // hidden
        GroupidColumn,  // hidden
        UserFlagColumn, // hidden
        ColumnCount
    };
    static constexpr int kPageRows = 200;
    // Pages held at most; one further from the last page read is read again when shown.
    static constexpr int kPagesKept = 10;
    // Whether a fingerprint cell's person has the template (Qt::UserRole on those columns).
    static constexpr int HasFingerprintRole = Qt::UserRole;

    // `connectionString` names the database the persons are read from.
    PersonGridModel(const QString& programFolder, const QString& connectionString,
                    QObject* parent = nullptr);

    // "cxGrid2DBTableView1Column1" ... "cxGrid2DBTableView1Column17".
    static QString ColumnName(int column);
    static QString DefaultCaption(int column);
    static bool HiddenColumn(int column);
    // What the column orders by.
    static personnel::PersonField FieldOf(int column);

    // Lists the persons of the query in the grid's order; `listed` tells when.
    void list(const personnel::PersonQuery& query);
    // Lists nobody, at once; a list still being read is not shown.
    void listNobody();
    // Whether a list (or a new order) is being read.
    bool listing() const { return m_ticket != m_shownTicket; }
    // Every person of the result, read in full yet or not, and each one's number in order.
    int personCount() const { return int(m_userids.size()); }
    const QStringList& userids() const { return m_userids; }
    QString userid(int row) const { return m_userids.value(row); }
    void setCaption(int column, const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The grid lists the result of a query (false, with what the database said, when it
    // refused it).
    void listed(bool ok, const QString& error);

private:
    // The persons of a page, and the terminals each is paired with.
    struct Page {
        std::vector<personnel::Person> persons;
        std::map<QString, QStringList> terminals;
    };
    // Every column's text but the terminals'.
    static QString text(const personnel::Person& person, int column);
    // The page of a row once read; asks for it otherwise.
    const Page* pageOf(int row) const;
    void requestList();
    void showListing(int ticket, const personnel::PersonListing& listing);
    void showRows(int ticket, const personnel::PersonRows& rows);

    QString m_folder;
    personnel::PersonReader* m_reader;
    personnel::PersonQuery m_query;
    bool m_queried = false;
    personnel::PersonOrder m_order;
    int m_ticket = 0; // of the last list asked for
    int m_shownTicket = 0;
    QStringList m_userids;
    std::unordered_map<int, Page> m_pages; // by page number
    // Pages asked for (read or failed) since the list was shown, and the requests under way.
    mutable std::set<int> m_requested;
    mutable std::unordered_map<int, int> m_pageOfRequest;
    mutable int m_lastRequest = 0;
    QStringList m_captions;
};

} // namespace tavrel::ui
