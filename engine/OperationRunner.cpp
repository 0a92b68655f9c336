#include "OperationRunner.h"

#include <QThread>
#include <algorithm>

namespace tavrel::engine {
namespace {

const MessageRef kNothingChecked{"Msg40", "尚未选择考勤机！"};
const MessageRef kConfirmBatch{"Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"};
const MessageRef kCannotConnect{"Msg42", "连接不到机器"};
const MessageRef kConfirmStop{"Msg109", "确定要结束当前的操作吗？"};
const MessageRef kStopped{"Msg110", "结束当前操作"};
const MessageRef kCheckAddress{"LinkHintNetwork", "（请检查地址 %s、网线和终端电源）"};
const MessageRef kCheckComPort{"LinkHintSerial", "（请检查串口 COM%s、连接线和终端电源）"};
const MessageRef kCheckUsb{"LinkHintUsb", "（请检查 USB 连接线和终端电源）"};
// The end of an operation that did not reach every terminal it was meant for.
const MessageRef kSomeFailed{"TerminalsFailed", "%s，其中 %d 台终端失败（共 %d 台）"};
const MessageRef kAllFailed{"AllTerminalsFailed", "全部 %d 台终端失败，操作没有完成"};

// What to check when a terminal does not answer, by its link.
QString CheckHint(const app::TerminalItem& item) {
    QString hint;
    switch (item.record.linkMode) {
    case app::kLinkModeNetwork:
        hint = kCheckAddress.text().replace(QLatin1String("%s"), item.record.ipAddress);
        break;
    case app::kLinkModeRs485:
        hint = kCheckComPort.text().replace(QLatin1String("%s"), item.record.ipAddress);
        break;
    default:
        hint = kCheckUsb.text();
        break;
    }
    return hint;
}

// The status an operation ends with: its end text, or how many of its terminals failed.
QString EndStatus(const MessageRef& endText, const OperationSummary& summary) {
    const auto failed = std::count_if(summary.turns.begin(), summary.turns.end(),
                                      [](const TurnOutcome& turn) { return !turn.reached; });
    const auto total = qsizetype(summary.turns.size());
    if (failed == 0)
        return endText.text();
    if (failed == total)
        return kAllFailed.format({int(total)});
    return kSomeFailed.format({int(failed), int(total)})
        .replace(QLatin1String("%s"), endText.text());
}

} // namespace

// One terminal's turn: its lines go on to the view, the last one kept as the turn's
// failure line, and its replies are watched for what they tell of the terminal.
class OperationRunner::Turn : public terminal::ResultLog {
public:
    Turn(OperationView& view, const link::TerminalLink& link, const app::TerminalItem& item)
        : m_view(view), m_link(link) {
        outcome.number = item.record.clientNumber;
        outcome.label = item.label();
    }
    void appendResultLine(const QString& line) override {
        // What an operation writes once the stop cut its exchange short would blame the
        // terminal for the stop; the stop has its own line.
        if (m_link.lastError() == link::LinkError::Stopped)
            return;
        outcome.lastLine = line;
        m_view.appendResultLine(line);
    }
    void watch(terminal::TerminalSession& session) {
        session.observeExchanges(
            [this](std::uint8_t command, QByteArrayView data, const protocol::ReplyFrame& reply) {
                m_answered = true;
                outcome.watch.observe(command, data, reply);
            });
    }
    // Whether the terminal answered any request of the turn.
    bool answered() const { return m_answered; }
    // The records a finished download brought: the new ones, or all of them when the whole
    // memory was read.
    void noteDownload(bool wholeMemory) {
        if (const auto& counts = outcome.watch.firstCounts())
            outcome.downloaded = wholeMemory ? counts->RecordCount : counts->NewRecordCount;
    }

    TurnOutcome outcome;

private:
    OperationView& m_view;
    const link::TerminalLink& m_link;
    bool m_answered = false;
};

// The link's waits end on the stop as the operations do between their steps.
OperationRunner::OperationRunner(link::TerminalLink& link, OperationView& view)
    : m_link(link), m_view(view) {
    m_link.setRunningFlag(&m_running);
}

OperationRunner::~OperationRunner() {
    m_link.setRunningFlag(nullptr);
}

void OperationRunner::endTurn(Turn& turn) {
    if (m_journal)
        m_journal->turnEnded(turn.outcome);
}

void OperationRunner::endOperation(OperationSummary& summary) {
    if (m_journal)
        m_journal->operationEnded(summary);
}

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

bool OperationRunner::takeLease(TerminalList& items, int index, bool background, Turn* turn) {
    const app::TerminalItem& item = items[std::size_t(index)];
    const lease::LeaseAttempt attempt = m_lease->take(item.record.clientid.toLongLong());
    if (attempt.taken())
        return true;
    // Written even in a background pass: it is the only sign that another PC has the terminal.
    const QString line = terminal::ResultLine(item.label(), lease::RefusalText(attempt));
    m_view.appendResultLine(line);
    if (!background)
        mark(items, index, false);
    if (turn) {
        // Nothing was asked of the terminal, so its health has nothing to learn.
        turn->outcome.lastLine = line;
        turn->outcome.busy = true;
    }
    return false;
}

void OperationRunner::disconnect() {
    m_link.DisconnectTerminal();
    if (m_lease)
        m_lease->release();
}

bool OperationRunner::connect(TerminalList& items, int index, bool quiet, Turn* turn,
                              bool background) {
    const app::TerminalItem& item = items[std::size_t(index)];
    link::TMachineInfo& machine = m_link.machineInfo();
    machine.TerminalNo = item.record.clientNumber.toInt();
    machine.SerialNo = item.record.clientid.toLongLong();
    machine.Name = item.record.clientName;
    machine.LinkMode = static_cast<link::Transport>(item.record.linkMode);
    machine.Address = item.record.ipAddress;
    machine.Connected = false;
    // A link held already refuses the connect below, and the lease stays with its holder.
    const bool leased = m_lease && !m_link.LinkBusy();
    if (leased && !takeLease(items, index, background, turn))
        return false;
    if (m_link.ConnectTerminal()) {
        if (turn)
            turn->outcome.connected = true;
        return true;
    }
    if (leased)
        m_lease->release();
    const QString line = terminal::ResultLine(item.label(), kCannotConnect.text());
    // A connect the stop ended says nothing of the terminal.
    if (!quiet && m_link.lastError() != link::LinkError::Stopped)
        m_view.appendResultLine(m_view.explainsUnreachable() ? line + CheckHint(item) : line);
    mark(items, index, false);
    if (turn) {
        turn->outcome.lastLine = line;
        endTurn(*turn);
    }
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
    m_endedByFailure = false;
    m_running = !m_shutDown;
    m_view.setStopEnabled(handler.stoppable);

    const auto advance = [&] {
        if (handler.progressCountsTerminals)
            m_view.setProgress(++progress, count);
    };
    OperationSummary summary{
        QString::fromLatin1(handler.name), handler.readsOnly, handler.quiet, {}};
    for (int index = 0; index < int(items.size()); ++index) {
        // Only a stoppable operation can be stopped from the window; a program shutting down
        // or interrupted stops any, and the link would refuse every later terminal anyway.
        if (!m_running)
            break;
        if (!items[std::size_t(index)].checked && !handler.everyTerminal)
            continue;
        if (handler.terminalStartText)
            announceTerminal(*handler.terminalStartText, items[std::size_t(index)].label(),
                             handler.quiet);
        // A bus needs a pause between terminals as between commands.
        if (items[std::size_t(index)].record.linkMode == int(link::Transport::Serial))
            QThread::msleep(static_cast<unsigned long>(m_link.settings().delayTime.count()));
        Turn turn(m_view, m_link, items[std::size_t(index)]);
        if (!connect(items, index, handler.quiet, &turn, handler.quiet || handler.everyTerminal)) {
            summary.turns.push_back(turn.outcome);
            advance();
            continue;
        }
        terminal::TerminalSession session(m_link, items[std::size_t(index)], turn, m_running);
        turn.watch(session);
        bool ok = !handler.before || handler.before(session);
        const bool beforeFailed = !ok;
        // Whether a download reads the whole memory is decided by the step before it.
        const bool wholeMemory =
            handler.download == Download::AllRecords || !m_link.machineInfo().NewRecordsOnly;
        if (ok)
            ok = handler.operation(session);
        if (ok && handler.download != Download::None)
            turn.noteDownload(wholeMemory);
        // A terminal whose operation was cut short by a stop was reached if it answered
        // before the stop; one that never answered was not. A poll marks every terminal it
        // could ask as reached in the list, whatever its download brought; the turn itself
        // says what happened, for the health and audit.
        turn.outcome.stopped = !ok && !beforeFailed && !m_running;
        turn.outcome.reached = ok || (turn.outcome.stopped && turn.answered());
        mark(items, index,
             turn.outcome.reached || (!beforeFailed && handler.reachedWhateverResult));
        disconnect();
        endTurn(turn);
        summary.turns.push_back(turn.outcome);
        advance();
    }
    endOperation(summary);

    if (m_running || !handler.stoppable) {
        m_view.setStatusText(EndStatus(handler.endText, summary));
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
    if (index < 0 || index >= int(items.size()))
        return false;
    auto turn = std::make_unique<Turn>(m_view, m_link, items[std::size_t(index)]);
    // Raised before connecting, so that the link's waits see a running operation.
    m_running = !m_shutDown;
    if (!connect(items, index, false, turn.get())) {
        m_running = false;
        return false;
    }
    m_heldTurn = std::move(turn);
    return true;
}

void OperationRunner::runHeld(TerminalList& items, int index, const HeldJob& job) {
    if (!m_link.LinkBusy() || index < 0 || index >= int(items.size()))
        return;
    terminal::ResultLog& log = m_heldTurn ? static_cast<terminal::ResultLog&>(*m_heldTurn)
                                          : static_cast<terminal::ResultLog&>(m_view);
    terminal::TerminalSession session(m_link, items[std::size_t(index)], log, m_running);
    if (m_heldTurn)
        m_heldTurn->watch(session);
    job(session);
    // The dialog's reads mark the terminal reached or not.
    if (m_heldTurn)
        m_heldTurn->outcome.reached = items[std::size_t(index)].reached;
    m_view.terminalChanged(index, items[std::size_t(index)]);
}

void OperationRunner::releaseHeld() {
    disconnect();
    m_running = false;
    if (m_heldTurn) {
        m_heldTurn->outcome.reached = m_heldTurn->outcome.reached || m_heldTurn->outcome.connected;
        endTurn(*m_heldTurn);
        m_heldTurn.reset();
    }
}

void OperationRunner::runStoppable(const StoppableJob& job, Controls disabled) {
    m_view.setControlsEnabled(disabled, false);
    m_stoppable = true;
    m_running = !m_shutDown;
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
    if (index < 0 || index >= int(items.size()))
        return false;
    OperationSummary summary{QString::fromLatin1(handler.name), handler.readsOnly, false, {}};
    Turn turn(m_view, m_link, items[std::size_t(index)]);
    // One operation at a time: the timers see this terminal's turn as a running operation,
    // and the link's waits see it from the connect on.
    m_running = !m_shutDown;
    const bool connected = connect(items, index, false, &turn);
    bool ok = false;
    if (connected) {
        terminal::TerminalSession session(m_link, items[std::size_t(index)], turn, m_running);
        turn.watch(session);
        ok = handler.operation(session);
        turn.outcome.reached = ok;
        mark(items, index, ok);
        disconnect();
        endTurn(turn);
    }
    m_running = false;
    summary.turns.push_back(turn.outcome);
    endOperation(summary);
    return ok;
}

void OperationRunner::shutDown() {
    m_shutDown = true;
    m_running = false;
    m_link.shutDown();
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
