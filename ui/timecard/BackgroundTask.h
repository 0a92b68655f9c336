#pragma once

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

namespace tavrel::ui {

// One task at a time on a thread of its own, away from the window's: the window keeps painting
// and answering while it runs. stop() asks the task to end (it looks at the flag it is given);
// destroying the object stops the task and waits for it.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    using Task = std::function<void(const std::atomic<bool>& stop)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    // False when a task is running still.
    bool start(Task task);
    void stop();
    bool running() const { return m_thread != nullptr; }

signals:
    // On the window's thread, after the task has returned.
    void finished(bool stopped);

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};

} // namespace tavrel::ui
