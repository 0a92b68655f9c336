#pragma once

#include "app/CommandEngine.h"
#include "app/ProgramStart.h"
#include "app/Prompter.h"
#include "app/RegistryCommands.h"
#include "monitoring/DownloadSchedule.h"

#include <QObject>
#include <functional>

class QTimer;

namespace tavrel::ui {

class TerminalListModel;

// Scheduled download in the window: the `S_AutoDown` dialog, `NextDownloadTime` and the
// once-a-second `Timer3` that downloads every terminal of the list at the scheduled times,
// through the engine. A time that comes while another operation or monitoring runs is skipped
// with the "Msg111" line.
class ScheduleCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    ScheduleCommands(const ProgramContext& context, CommandEngine& engine,
                     const TerminalListModel& terminals, Prompter& prompter, QWidget* window);

    // The clock the schedule compares with; the schedule is read again on it.
    void setClock(monitoring::DownloadSchedule::Clock clock);
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Whether real-time monitoring is on, between its polls too; off unless set.
    void setMonitoringTest(std::function<bool()> monitoringOn) {
        m_monitoringOn = std::move(monitoringOn);
    }

    // `S_AutoDownClick`.
    void S_AutoDownClick();
    // `LoadDownloadSchedule`: `NextDownloadTime` from `BasePara`, and `Timer3` armed when it
    // holds a time.
    void loadDownloadSchedule();
    // `Timer3Timer`.
    void Timer3Timer();
    // At close: no more ticks.
    void stop();

    QString nextDownloadTime() const { return m_schedule.nextDownloadTime(); }
    // "下次定时下载：12:00", for the command's hint; empty when nothing is scheduled.
    QString nextDownloadText() const;
    const QTimer& timer() const { return *m_timer; } // `Timer3`
    // Whether a scheduled run is on the engine.
    bool running() const { return m_running; }

signals:
    void nextDownloadTimeChanged(const QString& time);
    // A scheduled run has ended.
    void runEnded();

private:
    void runEveryTerminal();

    const ProgramContext& m_context;
    CommandEngine& m_engine;
    const TerminalListModel& m_terminals;
    Prompter& m_prompter;
    QWidget* m_window;
    DialogRunner m_runDialog;
    std::function<bool()> m_monitoringOn;
    monitoring::DownloadSchedule m_schedule;
    QTimer* m_timer;
    bool m_running = false;
};

} // namespace tavrel::ui
