#pragma once

#include "app/TerminalItem.h"
#include "link/TerminalLink.h"
#include "protocol/Frame.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

namespace tavrel::terminal {

// Where operations write their result lines: the information pane, the CLI's output, a test.
class ResultLog {
public:
    virtual ~ResultLog() = default;
    virtual void appendResultLine(const QString& line) = 0;
};

// "[yyyy-mm-dd hh:mm:ss]" followed directly by the label and the text.
QString ResultLine(const QString& label, const QString& text,
                   const QDateTime& now = QDateTime::currentDateTime());

// A text from section "Message" of the active language.
QString MessageText(const char* key, const QString& defaultText);

// What an operation works with during one terminal's turn: the open link to the current
// terminal, the terminal's list item (label, caches), the result log and the stop flag.
class TerminalSession {
public:
    TerminalSession(link::TerminalLink& link, app::TerminalItem& item, ResultLog& results,
                    const std::atomic<bool>& running)
        : m_link(link), m_item(item), m_results(results), m_running(running) {}

    link::TerminalLink& link() { return m_link; }
    link::TMachineInfo& machine() { return m_link.machineInfo(); }
    app::TerminalItem& item() { return m_item; }
    QString label() const { return m_item.label(); }
    // False once the operation has been stopped; long loops end early then.
    bool running() const { return m_running.load(); }

    void writeResult(const QString& text) { m_results.appendResultLine(ResultLine(label(), text)); }
    // A line as it is, without time stamp or label.
    void writeLine(const QString& line) { m_results.appendResultLine(line); }

    // Builds the request for the current terminal, exchanges it and checks that the reply
    // answers it (reply code and status 0). `reply` holds whatever arrived.
    bool request(std::uint8_t command, QByteArrayView data, protocol::ReplyFrame& reply);
    // The same without looking at reply code and status, for commands whose status means
    // more than success or failure.
    bool exchange(std::uint8_t command, QByteArrayView data, protocol::ReplyFrame& reply);

    // Sees every exchange made through this session that brought a reply (the runner keeps
    // what it learns of the terminal's memory and settings).
    using ExchangeObserver = std::function<void(std::uint8_t command, QByteArrayView data,
                                                const protocol::ReplyFrame& reply)>;
    void observeExchanges(ExchangeObserver observer) { m_observer = std::move(observer); }

private:
    link::TerminalLink& m_link;
    app::TerminalItem& m_item;
    ResultLog& m_results;
    const std::atomic<bool>& m_running;
    ExchangeObserver m_observer;
};

} // namespace tavrel::terminal
