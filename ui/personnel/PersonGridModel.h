#pragma once

#include "personnel/Person.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <map>
#include <vector>

namespace tavrel::ui {

// The personnel grid's table view `cxGrid2DBTableView1`: the persons of the last search or
// department filter with their paired terminals. Read-only. Every person of the result is held,
// but the view is handed them a page at a time (canFetchMore/fetchMore) as it is scrolled, so a
// table of tens of thousands lists at once; sorting reorders the held persons, numbers by value.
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
    static constexpr int kPageRows = 500;
    // Whether a fingerprint cell's person has the template (Qt::UserRole on those columns).
    static constexpr int HasFingerprintRole = Qt::UserRole;

    explicit PersonGridModel(const QString& programFolder, QObject* parent = nullptr);

    // "cxGrid2DBTableView1Column1" ... "cxGrid2DBTableView1Column17".
    static QString ColumnName(int column);
    static QString DefaultCaption(int column);
    static bool HiddenColumn(int column);

    // The persons to list, in order, and each person's paired terminals.
    void setPersons(std::vector<personnel::Person> persons,
                    std::map<QString, QStringList> terminals);
    const personnel::Person& person(int row) const { return m_persons.at(std::size_t(row)); }
    // Every person of the result, listed yet or not.
    int personCount() const { return int(m_persons.size()); }
    void setCaption(int column, const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString text(const personnel::Person& person, int column) const;

    QString m_folder;
    std::vector<personnel::Person> m_persons;
    std::map<QString, QStringList> m_terminals;
    int m_listed = 0;
    QStringList m_captions;
};

} // namespace tavrel::ui
