/*
 * Runs one task at a time on a QThread made for it, with m_stop shared as the task's stop flag.
 * The thread's finished signal, handled on this object's thread, clears m_thread, schedules the
 * thread's deletion and emits finished with whether a stop was asked.
 */
#include "timecard/BackgroundTask.h"

#include <QThread>

namespace tavrel::ui {

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask() {
    if (!m_thread)
        return;
    // The task reads the flag after every record or line; it ends soon.
    m_stop = true;
    m_thread->wait();
    delete m_thread;
}

bool BackgroundTask::start(Task task) {
    if (m_thread)
        return false;
    // Reset before the start, so a stop meant for the previous task does not end this one.
    m_stop = false;
    m_thread = QThread::create([this, task = std::move(task)] { task(m_stop); });
    connect(m_thread, &QThread::finished, this, [this] {
        QThread* ended = m_thread;
        m_thread = nullptr;
        // deleteLater is used because this runs inside the thread's own finished signal.
        ended->deleteLater();
        emit finished(m_stop.load());
    });
    m_thread->start();
    return true;
}

void BackgroundTask::stop() {
    m_stop = true;
}

} // namespace tavrel::ui
