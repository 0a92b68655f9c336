/*
 * Runs the scheduled download. It keeps a DownloadSchedule loaded from the database. While the
 * schedule is armed and no run is on, a one-second timer passes each tick to engine::TickSchedule,
 * together with whether the engine or monitoring is busy. When a time fires, runEveryTerminal
 * marks the run, stops the timer and starts the engine over the whole terminal list. The run's
 * completion clears the mark and reloads the schedule, which may restart the timer. The settings
 * dialog triggers the same reload through its saved signal.
 */
#include "ScheduleCommands.h"

#include "AutoDownDialog.h"
#include "app/ActiveLanguage.h"
#include "app/TerminalListModel.h"
#include "engine/BackgroundDownloads.h"

#include <QLoggingCategory>
#include <QTimer>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcSchedule, "tavrel.ui.schedule")

} // namespace

ScheduleCommands::ScheduleCommands(const ProgramContext& context, CommandEngine& engine,
                                   const TerminalListModel& terminals, Prompter& prompter,
                                   QWidget* window)
    : QObject(window), m_context(context), m_engine(engine), m_terminals(terminals),
      m_prompter(prompter), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("Timer3"));
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &ScheduleCommands::Timer3Timer);
    // The first load starts the timer when a time is already stored.
    loadDownloadSchedule();
}

void ScheduleCommands::setClock(monitoring::DownloadSchedule::Clock clock) {
    // A new schedule object drops what was loaded, so the times must be read again.
    m_schedule = monitoring::DownloadSchedule(std::move(clock));
    loadDownloadSchedule();
}

void ScheduleCommands::S_AutoDownClick() {
    if (!m_context.database)
        return;
    TFrmAutoDown dialog(
        *m_context.database, [this](QWidget*, const QString& text) { m_prompter.notice(text); },
        m_window);
    // The connection ends when the local dialog is destroyed at the end of this method.
    connect(&dialog, &TFrmAutoDown::saved, this, &ScheduleCommands::loadDownloadSchedule);
    m_runDialog(dialog);
}

void ScheduleCommands::loadDownloadSchedule() {
    if (m_context.database)
        m_schedule.load(*m_context.database);
    else
        m_schedule.load(std::nullopt);
    // The timer stays off while a run is on; the run's end reads the schedule again.
    if (m_schedule.armed() && !m_running)
        m_timer->start();
    else
        m_timer->stop();
    qCInfo(lcSchedule) << "next scheduled download:"
                       << (m_schedule.armed() ? m_schedule.due().toString(Qt::ISODate)
                                              : QStringLiteral("none"));
    emit nextDownloadTimeChanged(m_schedule.nextDownloadTime());
}

QString ScheduleCommands::nextDownloadText() const {
    const QString time = nextDownloadTime();
    if (time.isEmpty())
        return {};
    return app::LangText(QStringLiteral("Resource"), QStringLiteral("NextDownloadTime"),
                         QStringLiteral("下次定时下载：")) +
           time;
}

void ScheduleCommands::Timer3Timer() {
    if (!m_context.database || m_running)
        return;
    // When no monitoring test is set, monitoring counts as off.
    const bool busy =
        m_engine.busy() || m_engine.operationRunning() || (m_monitoringOn && m_monitoringOn());
    engine::TickSchedule(m_schedule, *m_context.database, busy, m_engine.view(),
                         [this] { runEveryTerminal(); });
    // Covers the tick that disarmed the schedule as well as the tick that started a run.
    if (!m_schedule.armed() || m_running)
        m_timer->stop();
}

void ScheduleCommands::runEveryTerminal() {
    // Set before the engine starts, so a reload during the run leaves the timer stopped.
    m_running = true;
    m_timer->stop();
    m_engine.startScheduled(m_terminals.items(), this, [this] {
        // Cleared before the reload; otherwise loadDownloadSchedule would see a run still on and
        // keep the timer off.
        m_running = false;
        loadDownloadSchedule();
        emit runEnded();
    });
}

void ScheduleCommands::stop() {
    m_timer->stop();
    // Loading with no database disarms the schedule. A later loadDownloadSchedule can arm it
    // again.
    m_schedule.load(std::nullopt);
}

} // namespace tavrel::ui
