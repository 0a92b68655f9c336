/*
 * Builds result lines and runs request and reply exchanges for the session's current terminal.
 */
#include "TerminalSession.h"

#include "app/ActiveLanguage.h"

namespace tavrel::terminal {

QString ResultLine(const QString& label, const QString& text, const QDateTime& now) {
    // For example "[2024-03-05 14:07:09]" followed by the label and the text.
    return u'[' + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u']' + label + text;
}

QString MessageText(const char* key, const QString& defaultText) {
    return app::LangText(QStringLiteral("Message"), QString::fromLatin1(key), defaultText);
}

bool TerminalSession::request(std::uint8_t command, QByteArrayView data,
                              protocol::ReplyFrame& reply) {
    return exchange(command, data, reply) && reply.answers(command);
}

bool TerminalSession::exchange(std::uint8_t command, QByteArrayView data,
                               protocol::ReplyFrame& reply) {
    // With no terminal id for the serial number, or no encodable frame, nothing is sent and false
    // is returned.
    const auto id = protocol::TerminalIdFor(machine().SerialNo);
    const auto frame = id ? protocol::EncodeRequest(*id, command, data) : std::nullopt;
    const bool arrived = frame && m_link.ExchangeFrame(*frame, reply);
    // The observer sees every reply that arrived, including one that request later rejects for not
    // answering the command.
    if (arrived && m_observer)
        m_observer(command, data, reply);
    return arrived;
}

} // namespace tavrel::terminal
