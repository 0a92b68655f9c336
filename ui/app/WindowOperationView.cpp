#include "WindowOperationView.h"

#include "InfoPane.h"
#include "StatusArea.h"
#include "TerminalListModel.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

namespace tavrel::ui {
namespace {
Q_LOGGING_CATEGORY(lcView, "tavrel.ui.view")
}

WindowOperationView::WindowOperationView(QObject* window, OperationDisplay display,
                                         Prompter& prompter)
    : m_window(window), m_display(std::move(display)), m_prompter(prompter) {}

bool WindowOperationView::onWindowThreadNow() const {
    return m_window && QThread::currentThread() == m_window->thread();
}

void WindowOperationView::onWindowThread(std::function<void()> call) {
    if (onWindowThreadNow()) {
        call();
        return;
    }
    // Queued calls die with the window, so a job finishing during shutdown touches nothing.
    if (!m_window)
        return;
    {
        const std::lock_guard lock(m_queueMutex);
        ++m_queued;
    }
    QMetaObject::invokeMethod(m_window, std::move(call), Qt::QueuedConnection);
}

void WindowOperationView::appendResultLine(const QString& line) {
    onWindowThread([this, line] { m_display.info->appendLine(line); });
}

void WindowOperationView::showNotice(const QString& text) {
    if (!onWindowThreadNow()) {
        qCWarning(lcView) << "notice from another thread not shown:" << text;
        return;
    }
    m_prompter.notice(text);
}

bool WindowOperationView::confirm(const QString& text, engine::DefaultButton defaultButton) {
    // A box asked from the engine thread would block the job while the window cannot answer;
    // every question is asked before the job starts, so such a call is declined.
    if (!onWindowThreadNow()) {
        qCWarning(lcView) << "confirmation from another thread declined:" << text;
        return false;
    }
    return m_prompter.confirm(text, defaultButton);
}

void WindowOperationView::setStatusText(const QString& text) {
    onWindowThread([this, text] { m_display.status->setText(text); });
}

void WindowOperationView::setProgress(int position, int maximum) {
    if (onWindowThreadNow()) {
        m_display.status->setProgress(position, maximum);
        return;
    }
    // A download counts every block it reads, and the bar repaints the window at each new
    // value: the counts that come while the window is busy are shown once, the latest.
    {
        const std::lock_guard lock(m_queueMutex);
        m_progress = {position, maximum};
        if (m_progressWaits && m_progressCall == m_queued)
            return;
        m_progressWaits = true;
        m_progressCall = m_queued + 1;
    }
    onWindowThread([this] {
        std::pair<int, int> progress;
        {
            const std::lock_guard lock(m_queueMutex);
            progress = m_progress;
            m_progressWaits = false;
        }
        m_display.status->setProgress(progress.first, progress.second);
    });
}

void WindowOperationView::setStopEnabled(bool enabled) {
    onWindowThread([this, enabled] { m_display.status->setStopEnabled(enabled); });
}

void WindowOperationView::setControlsEnabled(engine::Controls controls, bool enabled) {
    onWindowThread([this, controls, enabled] { m_display.setControlsEnabled(controls, enabled); });
}

void WindowOperationView::terminalChanged(int index, const app::TerminalItem& item) {
    onWindowThread([this, index, item] { m_display.terminals->updateItem(index, item); });
}

} // namespace tavrel::ui
