#pragma once

#include "app/ProgramStart.h"
#include "timecard/ReportTask.h"

#include <QWidget>
#include <functional>

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tavrel::ui {

class BackgroundTask;
class Prompter;
class Ribbon;
class TimecardFields;
class TimecardGridModel;

// The work area of the ribbon tab "报表": the time card or the summary of a range and a
// department in a lazy grid, the arrivals of a day and the share present per day as charts,
// and the export of the report. The report and the export run off the window's thread (the
// report over a connection of its own), one at a time, with the progress bar `T_Progress` and
// the stop button `T_Stop` below the pages. The ribbon's commands: `T_Report`, `T_Export`,
// `T_Arrivals`, `T_Presence` and `T_Shifts`, which only asks for the shift dialog.
class TimecardArea : public QWidget {
    Q_OBJECT
public:
    // As RecordsWorkArea's: the parent, the folder it starts in and Qt's filter; empty when
    // cancelled.
    using SaveFileChooser =
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter)>;
    // Called on the report's thread after each batch handed over, with the persons handed so
    // far; for tests that need the report at a known point.
    using BatchObserver = std::function<void(qsizetype persons)>;

    TimecardArea(ProgramContext& context, Ribbon& ribbon, Prompter& prompter,
                 QWidget* parent = nullptr);
    ~TimecardArea() override;

    // The captions of the fields, the pages, the grid's columns and the charts.
    void applyTexts();
    // The tab came to front: the department list is read again.
    void tabShown();

    void T_ReportClick();
    void T_ExportClick();
    void T_StopClick();
    void T_ArrivalsClick();
    void T_PresenceClick();

    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setBatchObserver(BatchObserver observer) { m_observer = std::move(observer); }

    bool busy() const;
    TimecardFields& fields() const { return *m_fields; }
    TimecardGridModel& model() const { return *m_model; }
    QTableView* grid() const { return m_grid; }
    QTabWidget* pages() const { return m_pages; }
    QChartView* arrivalsView() const { return m_arrivals; }
    QChartView* presenceView() const { return m_presence; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* stopButton() const { return m_stop; }
    QLabel* countLabel() const { return m_count; }

signals:
    void shiftsRequested();
    // The report's last batch is in the grid (or it failed or was stopped) and its notice,
    // if any, was shown.
    void reportFinished(int outcome);
    void exportFinished(bool ok, bool stopped);

private:
    void buildBar();
    void wireCommands(Ribbon& ribbon);
    void startTask(std::function<void(const std::atomic<bool>&)> task);
    void taskEnded();
    void received(const PersonDaysBatch& batch);
    void showCount();
    void refreshCharts();
    void showArrivals();
    void fitColumns();
    void exportEnded(bool ok, bool stopped, const QString& error, const QString& fileName);

    ProgramContext& m_context;
    Prompter& m_prompter;
    TimecardFields* m_fields;
    TimecardGridModel* m_model;
    QTableView* m_grid;
    QTabWidget* m_pages;
    QChartView* m_arrivals;
    QChartView* m_presence;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_exportButton = nullptr;
    BackgroundTask* m_task;
    bool m_exporting = false;
    ReportEnd m_end;
    qsizetype m_persons = 0; // whom the report covers
    SaveFileChooser m_chooseFile;
    BatchObserver m_observer;
};

} // namespace tavrel::ui
