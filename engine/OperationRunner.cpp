#include "OperationRunner.h"

#include <QThread>

namespace tavrel::engine {
namespace {

const MessageRef kNothingChecked{"Msg40", "尚未选择考勤机！"};
const MessageRef kConfirmBatch{"Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"};
const MessageRef kCannotConnect{"Msg42", "连接不到机器"};
const MessageRef kConfirmStop{"Msg109", "确定要结束当前的操作吗？"};
const MessageRef kStopped{"Msg110", "结束当前操作"};

} // namespace

OperationRunner::OperationRunner(link::TerminalLink& link, OperationView& view)
    : m_link(link), m_view(view) {}

int OperationRunner::CountCheckedTerminals(const TerminalList& items) {
    return int(std::count_if(items.begin(), items.end(),
                             [](const app::TerminalItem& item) { return item.checked; }));
}

bool OperationRunner::prepareBatch(const BatchHandler& handler, const TerminalList& items) {
    if (CountCheckedTerminals(items) == 0) {
        m_view.showNotice(kNothingChecked.text());
        return false;
    }
    QString labels = QStringLiteral("\r\n");
    for (const app::TerminalItem& item : items) {
        if (item.checked)
            labels += item.label() + QStringLiteral("\r\n");
    }
    QString question = kConfirmBatch.text();
    question.replace(QStringLiteral("%s"), labels);
    return m_view.confirm(question, handler.defaultButton);
}

void OperationRunner::mark(TerminalList& items, int index, bool reached) {
    items[std::size_t(index)].reached = reached;
    m_view.terminalChanged(index, items[std::size_t(index)]);
}

bool OperationRunner::connect(TerminalList& items, int index, bool quiet) {
    const app::TerminalItem& item = items[std::size_t(index)];
    link::TMachineInfo& machine = m_link.machineInfo();
    machine.TerminalNo = item.record.clientNumber.toInt();
    machine.SerialNo = item.record.clientid.toLongLong();
    machine.Name = item.record.clientName;
    machine.LinkMode = static_cast<link::Transport>(item.record.linkMode);
    machine.Address = item.record.ipAddress;
    machine.Connected = false;
    if (m_link.ConnectTerminal())
        return true;
    if (!quiet)
        m_view.appendResultLine(terminal::ResultLine(item.label(), kCannotConnect.text()));
    mark(items, index, false);
    return false;
}

void OperationRunner::announceTerminal(const TerminalStartText& start, const QString& label,
                                       bool quiet) {
    const QString text = start.text.text();
    m_view.setStatusText(start.labelFirst ? label + text : text + label);
    if (quiet)
        return;
    if (start.labelFirst)
        m_view.appendResultLine(terminal::ResultLine(label, text));
    else
        m_view.appendResultLine(terminal::ResultLine(QString(), text + label));
}

void OperationRunner::runBatch(const BatchHandler& handler, TerminalList& items) {
    const int count = handler.everyTerminal ? int(items.size()) : CountCheckedTerminals(items);
    m_view.setControlsEnabled(handler.disabled, false);
    int progress = 0;
    m_view.setProgress(0, handler.progressCountsTerminals ? count : 0);
    if (handler.startText) {
        m_view.setStatusText(handler.startText->text());
        m_view.appendResultLine(terminal::ResultLine(QString(), handler.startText->text()));
    }
    m_stoppable = handler.stoppable;
    m_running = true;
    m_view.setStopEnabled(handler.stoppable);

    const auto advance = [&] {
        if (handler.progressCountsTerminals)
            m_view.setProgress(++progress, count);
    };
    for (int index = 0; index < int(items.size()); ++index) {
        if (handler.stoppable && !m_running)
            break;
        if (!items[std::size_t(index)].checked && !handler.everyTerminal)
            continue;
        if (handler.terminalStartText)
            announceTerminal(*handler.terminalStartText, items[std::size_t(index)].label(),
                             handler.quiet);
        // A bus needs a pause between terminals as between commands.
        if (items[std::size_t(index)].record.linkMode == int(link::Transport::Serial))
            QThread::msleep(static_cast<unsigned long>(m_link.settings().delayTime.count()));
        if (!connect(items, index, handler.quiet)) {
            advance();
            continue;
        }
        terminal::TerminalSession session(m_link, items[std::size_t(index)], m_view, m_running);
        bool ok = !handler.before || handler.before(session);
        const bool beforeFailed = !ok;
        if (ok)
            ok = handler.operation(session);
        // A terminal whose operation was cut short by a stop was reached all the same.
        mark(items, index, ok || (!beforeFailed && !m_running));
        m_link.DisconnectTerminal();
        advance();
    }

    if (m_running || !handler.stoppable) {
        m_view.setStatusText(handler.endText.text());
        if (handler.endLine)
            m_view.appendResultLine(terminal::ResultLine(QString(), handler.endText.text()));
    } else {
        m_view.setStatusText(kStopped.text());
        if (!handler.quiet)
            m_view.appendResultLine(terminal::ResultLine(QString(), kStopped.text()));
    }
    m_running = false;
    m_stoppable = false;
    m_view.setStopEnabled(false);
    m_view.setControlsEnabled(handler.disabled, true);
}

bool OperationRunner::holdSelected(TerminalList& items, int index) {
    if (index < 0 || index >= int(items.size()) || !connect(items, index))
        return false;
    m_running = true;
    return true;
}

void OperationRunner::runHeld(TerminalList& items, int index, const HeldJob& job) {
    if (!m_link.LinkBusy() || index < 0 || index >= int(items.size()))
        return;
    terminal::TerminalSession session(m_link, items[std::size_t(index)], m_view, m_running);
    job(session);
    // The dialog's reads mark the terminal reached or not.
    m_view.terminalChanged(index, items[std::size_t(index)]);
}

void OperationRunner::releaseHeld() {
    m_link.DisconnectTerminal();
    m_running = false;
}

void OperationRunner::runStoppable(const StoppableJob& job, Controls disabled) {
    m_view.setControlsEnabled(disabled, false);
    m_stoppable = true;
    m_running = true;
    m_view.setStopEnabled(true);
    job(m_running);
    m_running = false;
    m_stoppable = false;
    m_view.setStopEnabled(false);
    m_view.setControlsEnabled(disabled, true);
}

bool OperationRunner::prepareSelected(const SelectedHandler& handler) {
    return !handler.confirmation ||
           m_view.confirm(handler.confirmation->text(), DefaultButton::Cancel);
}

bool OperationRunner::runSelected(const SelectedHandler& handler, TerminalList& items, int index) {
    if (index < 0 || index >= int(items.size()) || !connect(items, index))
        return false;
    // One operation at a time: the timers see this terminal's turn as a running operation.
    m_running = true;
    terminal::TerminalSession session(m_link, items[std::size_t(index)], m_view, m_running);
    const bool ok = handler.operation(session);
    m_running = false;
    mark(items, index, ok);
    m_link.DisconnectTerminal();
    return ok;
}

void OperationRunner::stopClicked() {
    if (!m_running || !m_stoppable)
        return;
    if (m_view.confirm(kConfirmStop.text(), DefaultButton::Ok)) {
        m_running = false;
        m_view.setStopEnabled(false);
    }
}

} // namespace tavrel::engine
