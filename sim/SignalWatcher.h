#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace tavrel::sim {

// Turns SIGINT and SIGTERM into a Qt signal. A signal handler may do almost nothing, so it
// only writes the signal number into a pipe that the event loop watches.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isValid() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tavrel::sim
