#pragma once

#include "records/RecordQuery.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

namespace tavrel::ui {

// The record grid's table view `cxGrid3DBTableView1` over the query `QryRecord`: the records of
// a date range from `V_Record`, sorted by personnel number, then by time. Read-only and lazy:
// opening reads the first chunk only and the view asks for more (canFetchMore/fetchMore) as it
// is scrolled down, so a month of a table of millions of records lists at once. The query
// stays open on the connection until the last row has been read or the model is closed.
class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns in the grid's order; the language key of column c is ColumnName(c) + ".Caption".
    enum Column {
        UseridColumn,
        NameColumn,
        CheckTimeColumn,
        CheckTypeColumn,
        StatusTextColumn,
        SensoridColumn,
        ClientidColumn,
        ClientNameColumn,
        DeptNameColumn,
        DutyColumn,
        WorkTypeColumn,
        AttFlagColumn,    // hidden; the verify mode as stored
        VerifyModeColumn, // the name of the verify mode, drawn from AttFlagColumn
        ColumnCount
    };
    // Rows read per fetch.
    static constexpr int kChunkRows = 500;

    explicit RecordGridModel(QObject* parent = nullptr);
    ~RecordGridModel() override;

    // "cxGrid3DBTableView1Column1" ... "cxGrid3DBTableView1Column13".
    static QString ColumnName(int column);
    // The built-in caption of a column.
    static QString DefaultCaption(int column);
    // The designed width of a column in pixels; 0 for the view's default width.
    static int DesignWidth(int column);

    // Closes the query, then opens it for `range` on `connection` (which must outlive the
    // model or the next close) and reads the first chunk. False, with error() set, when the
    // database refuses the query; the model is then empty.
    bool open(const app::DatabaseConnection& connection, const records::RecordRange& range);
    // `QryRecord.Close`: no rows, the query released.
    void close();
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    const records::ListedRecord& record(int row) const { return m_rows.at(std::size_t(row)); }

    void setCaption(int column, const QString& caption);
    QString caption(int column) const { return m_captions.value(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    // Reads up to `count` rows into `rows`; marks the end (or a failure) on the way.
    void readRows(int count, std::vector<records::ListedRecord>& rows);

    std::unique_ptr<records::RecordCursor> m_cursor; // null once every row has been read
    std::vector<records::ListedRecord> m_rows;
    QStringList m_captions;
    QString m_error;
    bool m_open = false;
};

} // namespace tavrel::ui
