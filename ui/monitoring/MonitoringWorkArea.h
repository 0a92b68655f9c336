#pragma once

#include "app/ColumnFit.h"
#include "app/ProgramStart.h"
#include "monitoring/GridWidening.h"
#include "monitoring/MonitorSession.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace tavrel::ui {

class CommandEngine;
class MonitorGridModel;
class Ribbon;
class TerminalListModel;

// Real-time monitoring in the main window, on the ribbon tab "实时监控": the two-state buttons
// `S_Start` and `S_End` of the group "实时管理", the six read-only fields of the group
// "实时监控记录信息" (`dxBarManager1Bar4`), the poll timer `Timer1` and the real-time grid
// `cxGrid1`, which it fills.
//
// The counters are numbers the monitoring session holds; the fields only show them. Each poll
// runs on the engine thread, and the rows it stores come back to the window's thread in
// batches. The area must live until the engine has ended its job (the window destroys the
// engine before its child objects).
class MonitoringWorkArea : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 5000;
    // How long rows stored by a pass wait for the grid: the rows of all the blocks stored
    // meanwhile are added, and painted, together.
    static constexpr int kRowAppendMs = 150;

    MonitoringWorkArea(ProgramContext& context, Ribbon& ribbon, CommandEngine& engine,
                       TerminalListModel& terminals, QTableView* grid, QObject* parent = nullptr);
    ~MonitoringWorkArea() override;

    // `S_StartClick`: refused with the "Msg111" line while another operation runs.
    void S_StartClick();
    // `S_EndClick`: polling stops; a poll in progress ends its pass.
    void S_EndClick();
    bool monitoring() const { return m_on; }
    // The ribbon's tab changed: leaving the tab ends monitoring.
    void tabChanged(int tab);
    // `ApplyMainWindowTexts` for this area: the fields' captions ("<name>.Caption") and the
    // grid's column captions ("cxGrid1DBTableView1Column<n>.Caption"), section "FrmMain".
    void applyTexts();

    MonitorGridModel& model() const { return *m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* field(const QString& name) const;
    const QTimer& pollTimer() const { return m_timer; }
    // Time from the end of one pass to the next poll; kPollIntervalMs unless a test needs
    // its polls sooner. A tick already timed is timed again with the new interval.
    void setPollInterval(int ms) { m_timer.setInterval(ms); }
    // Time from the first row stored to the grid taking it with those that followed;
    // kRowAppendMs unless a test needs the rows held.
    void setRowAppendInterval(int ms) { m_appendTimer.setInterval(ms); }

    // Called on the engine thread for every row once its record is in the database; for the
    // benchmark, which times the way from the terminal to the grid.
    using StoredObserver = std::function<void(const monitoring::MonitorRow& row)>;
    void setStoredObserver(StoredObserver observer) { m_storedObserver = std::move(observer); }

signals:
    // A record new to the database reached the grid; `blockSizeAsked` below 5 is a poll
    // small enough for notices. The row carries the person's picture, which the grid does not
    // keep.
    void recordArrived(const tavrel::monitoring::MonitorRow& row, int blockSizeAsked);
    // A poll pass ended (or was skipped because another operation ran), and the grid shows
    // the rows it stored.
    void passEnded();
    void startedChanged(bool on);

private:
    void buildFields(Ribbon& ribbon);
    void buildGrid();
    void fitColumns(ColumnFit fit);
    void showState();
    void showCounts();
    void poll();
    void passDone();
    void finishPass();
    // Engine thread: a stored row waits for the window's thread.
    void rowStored(const monitoring::MonitorRow& row, int blockSizeAsked);
    void takeRows();
    void showRows(const std::vector<std::pair<monitoring::MonitorRow, int>>& arrived);

    ProgramContext& m_context;
    CommandEngine& m_engine;
    TerminalListModel& m_terminals;
    Ribbon& m_ribbon;
    QTableView* m_grid;
    MonitorGridModel* m_model;
    GridWidening m_widening;
    QToolButton* m_start = nullptr;
    QToolButton* m_end = nullptr;
    QList<QPair<QLabel*, QLineEdit*>> m_fields;
    QTimer m_timer; // `Timer1`
    std::unique_ptr<monitoring::MonitorSession> m_session;
    bool m_on = false;
    bool m_starting = false;
    StoredObserver m_storedObserver;

    std::mutex m_pendingMutex;
    std::vector<std::pair<monitoring::MonitorRow, int>> m_pending;
    bool m_takeQueued = false; // the append timer is started, or about to be
    QTimer m_appendTimer;
    // The pass has ended on the engine thread; it is reported once its rows are in the grid.
    bool m_passEnding = false;
};

} // namespace tavrel::ui
