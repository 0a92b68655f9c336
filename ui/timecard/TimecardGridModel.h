#pragma once

#include "timecard/ReportTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace tavrel::ui {

// Persons with their days as the report hands them over, a batch at a time.
using PersonDaysBatch =
    std::vector<std::pair<timecard::ReportPerson, std::vector<timecard::DayCard>>>;

// The report grid: the lines of a report kept as its persons' days (timecard::ReportTable),
// read-only and lazy. Batches arrive while the report is being made; the grid lists the first
// chunk at once and asks for more (canFetchMore/fetchMore) as it is scrolled down, so that a
// month of fifty thousand persons never lays out more lines than are looked at.
class TimecardGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Lines listed per fetch.
    static constexpr int kChunkRows = 500;

    explicit TimecardGridModel(QObject* parent = nullptr);

    // An empty report of the kind and range; what was listed goes.
    void start(timecard::ReportKind kind, const QDate& from, const QDate& to);
    // The report will hold this many persons.
    void reserve(qsizetype persons);
    // Adds the persons to the report; the first chunk is listed as it fills.
    void add(const PersonDaysBatch& batch);
    void clear();
    // The report as received so far; nothing before the first start.
    std::shared_ptr<const timecard::ReportTable> table() const { return m_table; }
    // The language key of a column's caption: "TimecardColumn<n>" or "SummaryColumn<n>", n
    // from 1, followed by ".Caption".
    static QString CaptionKey(timecard::ReportKind kind, int column);
    static QString DefaultCaption(timecard::ReportKind kind, int column);
    static int ColumnCount(timecard::ReportKind kind);
    void setCaptions(timecard::ReportKind kind, const QStringList& captions);
    // A time card's day states as the window's language says them, by the word the report
    // writes ("late,early"); Qt::UserRole gives every cell as the report writes it.
    void setStateTexts(const QHash<QString, QString>& texts);
    static constexpr int kStateColumn = 10;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    const timecard::ReportRow& line(int row) const;
    timecard::ReportKind kind() const;

    std::shared_ptr<timecard::ReportTable> m_table;
    int m_listed = 0;
    QStringList m_timecardCaptions;
    QStringList m_summaryCaptions;
    QHash<QString, QString> m_stateTexts;
    // The line last asked for: a view asks for every column of a line in turn.
    mutable int m_cachedRow = -1;
    mutable timecard::ReportRow m_cached;
};

} // namespace tavrel::ui
