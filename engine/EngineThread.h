#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace tavrel::engine {

// The desktop program's engine thread: runs one job at a time away from the window, so the
// window stays responsive while terminals are talked to. A job is refused while another
// runs; that is the same rule as the operation-running flag, kept by the thread itself.
class EngineThread {
public:
    EngineThread();
    ~EngineThread(); // waits for a running job to end, then for the thread
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Queues the job unless one is running.
    bool post(std::function<void()> job);
    bool busy() const { return m_busy.load(); }
    // Waits until no job runs; false when the time ran out first.
    bool waitIdle(int timeoutMs) const;
    // Ends the thread: `last` runs on it after the job it runs now, whatever that job is, then
    // the thread ends and is waited for. Nothing may be posted after it. For letting go, on the
    // thread that made them, of the things the jobs used.
    void finish(std::function<void()> last);

    QThread* thread() { return &m_thread; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread; jobs are invoked on it
    std::atomic<bool> m_busy{false};
};

} // namespace tavrel::engine
