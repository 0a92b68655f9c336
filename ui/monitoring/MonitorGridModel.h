#pragma once

#include "monitoring/MonitorSession.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <deque>
#include <vector>

namespace tavrel::ui {

// The real-time grid's table view `cxGrid1DBTableView1` over the rows of `MemRecord`: every
// record that monitoring found new to the database since the program started, sorted by time.
// Rows only ever arrive, in batches, and are never reset, so that the grid stays quick with a
// hundred thousand of them: a batch whose times follow the last row is one insertion at the
// end; a record older than rows already listed (a terminal polled later in the same pass) goes
// in among them.
class MonitorGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns in the grid's order; the language key of column c is ColumnName(c) + ".Caption".
    enum Column {
        UcodeColumn,
        UnameColumn,
        UdateColumn,
        StatusTextColumn,
        SensoridColumn,
        SensorNumberColumn,
        SensorNameColumn,
        UdeptColumn,
        UdutyColumn,
        WorktypeColumn,
        AttFlagColumn, // hidden; the verify mode as the terminal sent it
        AttFlagNameColumn,
        ColumnCount
    };

    explicit MonitorGridModel(QObject* parent = nullptr);

    // "cxGrid1DBTableView1Column1" ... "cxGrid1DBTableView1Column12".
    static QString ColumnName(int column);
    static QString DefaultCaption(int column);
    // The designed width of a column in pixels; 0 for the view's default width.
    static int DesignWidth(int column);

    // Rows [first, first + count) of the model.
    struct RowRange {
        int first;
        int count;
    };
    // Adds the rows where their times put them; rows of equal time keep the order they came in.
    // Where they went, in the model as it is afterwards.
    std::vector<RowRange> addRows(std::vector<monitoring::MonitorRow> rows);
    const monitoring::MonitorRow& row(int index) const { return m_rows.at(std::size_t(index)); }

    void setCaption(int column, const QString& caption);
    // The verify modes' names follow the active language.
    void languageChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A deque, not a vector: a grid that has listed a day of records would otherwise move
    // every row it holds whenever it outgrows its room, holding the window for tens of
    // milliseconds in the middle of monitoring.
    std::deque<monitoring::MonitorRow> m_rows;
    QStringList m_captions;
};

} // namespace tavrel::ui
