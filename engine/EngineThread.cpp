#include "EngineThread.h"

#include <QDeadlineTimer>
#include <QMetaObject>

namespace tavrel::engine {

EngineThread::EngineThread() : m_context(std::make_unique<QObject>()) {
    m_thread.setObjectName(QStringLiteral("engine"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

EngineThread::~EngineThread() {
    finish({});
}

void EngineThread::finish(std::function<void()> last) {
    if (m_thread.isFinished())
        return;
    // Queued behind the running job; quitting from here instead could end the thread with the
    // last job never run.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, last = std::move(last)] {
            if (last)
                last();
            m_thread.quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
    // The context belongs to the finished thread; deleting it here is safe once that
    // thread no longer runs.
    m_context.reset();
}

bool EngineThread::post(std::function<void()> job) {
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true))
        return false;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, job = std::move(job)] {
            job();
            m_busy = false;
        },
        Qt::QueuedConnection);
    return true;
}

bool EngineThread::waitIdle(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (m_busy.load()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace tavrel::engine
