#pragma once

#include "Prompter.h"
#include "engine/OperationView.h"

#include <QPointer>
#include <functional>
#include <mutex>

namespace tavrel::ui {

class InfoPane;
class StatusArea;
class TerminalListModel;

// The parts of the window an operation shows itself in.
struct OperationDisplay {
    InfoPane* info = nullptr;
    StatusArea* status = nullptr;
    TerminalListModel* terminals = nullptr;
    std::function<void(engine::Controls, bool)> setControlsEnabled;
};

// The window's side of an operation. Calls from the engine thread are queued to the window's
// thread, in the order they were made; calls on the window's thread act at once. Notices and
// confirmations are asked only on the window's thread, before a job is posted (and by the
// stop button, which runs there too).
class WindowOperationView : public engine::OperationView {
public:
    WindowOperationView(QObject* window, OperationDisplay display, Prompter& prompter);

    void appendResultLine(const QString& line) override;
    void showNotice(const QString& text) override;
    bool confirm(const QString& text, engine::DefaultButton defaultButton) override;
    void setStatusText(const QString& text) override;
    void setProgress(int position, int maximum) override;
    void setStopEnabled(bool enabled) override;
    void setControlsEnabled(engine::Controls controls, bool enabled) override;
    void terminalChanged(int index, const app::TerminalItem& item) override;
    bool explainsUnreachable() const override { return true; }

private:
    void onWindowThread(std::function<void()> call);
    bool onWindowThreadNow() const;

    QPointer<QObject> m_window;
    OperationDisplay m_display;
    Prompter& m_prompter;

    // The engine thread's counts wait for the window's thread; a count that comes before the
    // window took the last one, with nothing queued since, replaces it.
    std::mutex m_queueMutex;
    quint64 m_queued = 0;       // calls queued so far
    quint64 m_progressCall = 0; // the queued call that shows m_progress
    bool m_progressWaits = false;
    std::pair<int, int> m_progress;
};

} // namespace tavrel::ui
