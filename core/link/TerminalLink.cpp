#include "TerminalLink.h"

#include "LinkLogging.h"
#include "protocol/CommandCodes.h"
#include "protocol/ReplyAssembler.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace tavrel::link {

using protocol::ReplyAssembler;

namespace {

// The serial transport reads what has arrived in pieces of at most this size.
constexpr qint64 kSerialPieceSize = 511;
// The probe reply is exactly 17 bytes; reading up to 19 lets an overlong answer show itself.
constexpr qint64 kProbePieceSize = 19;
constexpr int kProbeReplySize = 17;
// Replies owed by a terminal that keeps answering only "still working" are remembered up to
// this many; an operation gives up on such a terminal long before.
constexpr qsizetype kMaxOwedReplies = 8;
// Where a request frame carries the terminal id and the command.
constexpr int kTerminalIdOffset = 1;
constexpr int kCommandOffset = 5;

LinkError errorFor(ReplyAssembler::Outcome outcome) {
    switch (outcome) {
    case ReplyAssembler::Outcome::BadCrc:
        return LinkError::BadCrc;
    case ReplyAssembler::Outcome::Overlong:
        return LinkError::Overlong;
    case ReplyAssembler::Outcome::TooLarge:
        return LinkError::ReplyTooLarge;
    default:
        return LinkError::None;
    }
}

// How long the next look at the line may wait: up to the nearer deadline, and no longer than
// the stop poll interval, so that a stop is seen soon.
Milliseconds nextWait(const QDeadlineTimer& first, const QDeadlineTimer& second) {
    return Milliseconds(
        std::max<qint64>(0, std::min({qint64(kStopPollInterval.count()), first.remainingTime(),
                                      second.remainingTime()})));
}

} // namespace

TerminalLink::TerminalLink(LinkSettings settings, PortDirectory ports,
                           std::shared_ptr<FrameLog> log)
    : m_settings(std::move(settings)), m_ports(std::move(ports)), m_log(std::move(log)) {}

TerminalLink::~TerminalLink() {
    if (m_serial || m_tcp)
        DisconnectTerminal();
}

bool TerminalLink::fail(LinkError error, const QString& detail) {
    m_lastError = error;
    m_lastErrorText = QString::fromLatin1(LinkErrorText(error));
    if (!detail.isEmpty())
        m_lastErrorText += QStringLiteral(": ") + detail;
    qCDebug(lcLink) << "terminal" << m_machine.SerialNo << m_lastErrorText;
    return false;
}

bool TerminalLink::failOverLimit(Milliseconds limit) {
    return fail(LinkError::Timeout,
                QStringLiteral("no complete reply within %1 ms").arg(limit.count()));
}

bool TerminalLink::pause(Milliseconds duration) const {
    const QDeadlineTimer end(duration);
    while (!stopRequested() && !end.hasExpired())
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kStopPollInterval.count(), end.remainingTime())));
    return !stopRequested();
}

bool TerminalLink::applySettings(LinkSettings settings) {
    if (m_busy.load())
        return false;
    m_settings = std::move(settings);
    return true;
}

bool TerminalLink::ConnectTerminal() {
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true))
        return fail(LinkError::Busy);
    m_lastError = LinkError::None;
    m_lastErrorText.clear();
    m_exchangesSinceConnect = 0;
    m_owedReplyCodes.clear();

    bool connected = false;
    if (stopRequested()) {
        fail(LinkError::Stopped);
    } else if (!protocol::TerminalIdFor(m_machine.SerialNo)) {
        fail(LinkError::SerialNotAddressable,
             QStringLiteral("serial number %1 is outside 0..4294967295").arg(m_machine.SerialNo));
    } else {
        switch (m_machine.LinkMode) {
        case Transport::Usb:
            connected = connectUsb();
            break;
        case Transport::Tcp:
            connected = connectTcp();
            break;
        case Transport::Serial:
            connected = connectSerial();
            break;
        }
    }
    m_machine.Connected = connected;
    if (!connected) {
        m_serial.reset();
        m_tcp.reset();
        m_busy = false;
    }
    return connected;
}

bool TerminalLink::openSerial(int comNumber, qint32 baudRate) {
    const QString device = m_ports.deviceFor(comNumber);
    if (device.isEmpty())
        return fail(LinkError::BadAddress,
                    QStringLiteral("COM%1 is not a known port").arg(comNumber));
    auto channel = std::make_unique<SerialChannel>();
    if (!channel->open(device, baudRate))
        return fail(LinkError::PortFailed, device + QStringLiteral(": ") + channel->errorText());
    m_serial = std::move(channel);
    return true;
}

bool TerminalLink::connectUsb() {
    const int port = FindUsbPort();
    if (port == 0)
        return fail(stopRequested() ? LinkError::Stopped : LinkError::NoUsbTerminal);
    m_machine.Address = QString::number(port);
    return openSerial(port, kUsbBaudRate);
}

bool TerminalLink::connectSerial() {
    bool ok = false;
    const int port = m_machine.Address.trimmed().toInt(&ok);
    if (!ok || port <= 0)
        return fail(LinkError::BadAddress,
                    QStringLiteral("\"%1\" is not a COM port number").arg(m_machine.Address));
    return openSerial(port, kBusBaudRate);
}

bool TerminalLink::connectTcp() {
    const auto address = ParseTerminalAddress(m_machine.Address);
    if (!address)
        return fail(LinkError::BadAddress,
                    QStringLiteral("\"%1\" is not a terminal address").arg(m_machine.Address));
    auto channel = std::make_unique<TcpChannel>();
    if (!channel->connectTo(*address, kTcpConnectTimeout))
        return fail(LinkError::ConnectFailed, channel->errorText());
    m_tcp = std::move(channel);
    return true;
}

void TerminalLink::DisconnectTerminal() {
    if (m_tcp)
        m_tcp->disconnect();
    if (m_serial)
        m_serial->close();
    m_tcp.reset();
    m_serial.reset();
    m_machine.Connected = false;
    m_busy = false;
}

bool TerminalLink::ExchangeFrame(QByteArrayView request, protocol::ReplyFrame& reply) {
    reply.setSize(0);
    m_lastError = LinkError::None;
    m_lastErrorText.clear();
    if (!m_serial && !m_tcp)
        return fail(LinkError::NotConnected);
    if (m_machine.LinkMode == Transport::Serial && m_exchangesSinceConnect > 0 &&
        !pause(m_settings.delayTime))
        return fail(LinkError::Stopped);
    if (stopRequested())
        return fail(LinkError::Stopped);
    ++m_exchangesSinceConnect;

    if (request.size() < protocol::kRequestOverhead)
        return fail(LinkError::WriteFailed, QStringLiteral("not a request frame"));
    // Only the addressed terminal may answer: on a bus another one's late reply passes by.
    const auto terminalId = qFromBigEndian<std::uint32_t>(request.data() + kTerminalIdOffset);

    const bool tcp = m_machine.LinkMode == Transport::Tcp;
    // Whatever is waiting now answers an earlier request: a reply that came after its
    // time-out, or the answer to a repeat that such a late reply stood in for. Taken for this
    // request's answer, it would shift every later reply by one.
    const qint64 stale = tcp ? m_tcp->discardPending() : m_serial->discardPending();
    if (stale > 0) {
        qCDebug(lcLink) << "terminal" << m_machine.SerialNo << "dropped" << stale
                        << "bytes waiting before the request";
        m_owedReplyCodes.clear(); // what was owed came and is gone
    }
    const bool sent = tcp ? m_tcp->write(request) : m_serial->write(request);
    // Logged while the terminal works on the request rather than before it leaves; a request
    // that could not be sent is logged all the same.
    if (m_log)
        m_log->logRequest(request);
    if (!sent)
        return fail(LinkError::WriteFailed, tcp ? m_tcp->errorText() : m_serial->errorText());

    // A stream has no pieces: there noise is dropped byte by byte, and each read takes no more
    // than the frame still needs, so nothing after the reply is ever read.
    ReplyAssembler assembler(reply, terminalId,
                             tcp ? ReplyAssembler::Noise::ByteByByte
                                 : ReplyAssembler::Noise::WholePiece,
                             m_owedReplyCodes);
    const bool received = tcp ? ExchangeTcp(assembler) : ExchangeSerial(assembler);
    m_owedReplyCodes = assembler.owedReplyCodes();
    if (!received) {
        // The terminal said it was still working when the time ran out: its answer may yet
        // come, after the next request of the same kind (a repeated block read) has gone
        // out, and must not pass for that request's answer.
        if (m_lastError == LinkError::Timeout && assembler.interimReplies() > 0 &&
            m_owedReplyCodes.size() < kMaxOwedReplies)
            m_owedReplyCodes.append(protocol::ReplyCodeFor(std::uint8_t(request[kCommandOffset])));
        return false;
    }
    if (m_log)
        m_log->logReply(reply.bytes());
    return true;
}

bool TerminalLink::ExchangeSerial(ReplyAssembler& assembler) {
    // The time-out runs from the request, then from the latest piece: a slow terminal that
    // keeps sending (an interim reply, a long frame) is given the time it needs, up to the
    // exchange's limit.
    const Milliseconds limit = m_settings.exchangeLimit(false);
    const QDeadlineTimer end(limit);
    QDeadlineTimer silence(m_settings.comResponseTimeout);
    QByteArray piece;
    for (;;) {
        if (stopRequested())
            return fail(LinkError::Stopped);
        if (silence.hasExpired())
            return fail(LinkError::Timeout);
        if (end.hasExpired())
            return failOverLimit(limit);
        const auto status = m_serial->readPiece(kSerialPieceSize, nextWait(silence, end), piece);
        if (status == SerialChannel::ReadStatus::Failed)
            return fail(LinkError::PortFailed, m_serial->errorText());
        if (status == SerialChannel::ReadStatus::Silence)
            continue;
        silence.setRemainingTime(m_settings.comResponseTimeout);
        const auto outcome = assembler.addPiece(piece);
        if (outcome == ReplyAssembler::Outcome::Complete)
            return true;
        if (outcome != ReplyAssembler::Outcome::NeedMore)
            return fail(errorFor(outcome));
    }
}

bool TerminalLink::ExchangeTcp(ReplyAssembler& assembler) {
    // Read errors count over the whole exchange, not per read: a terminal that dribbles bytes
    // with long gaps still fails after the third time-out, and one that dribbles them with
    // short gaps at the exchange's limit.
    const Milliseconds limit = m_settings.exchangeLimit(true);
    const QDeadlineTimer end(limit);
    QDeadlineTimer read(m_settings.netReadTimeout);
    int readErrors = 0;
    std::array<char, protocol::kMessageIndexBufferSize> piece;
    // Each read may take the whole read time-out; it is waited for in short pieces, so that a
    // shut-down link ends the wait.
    QDeadlineTimer readTime(m_settings.netReadTimeout);
    for (;;) {
        if (stopRequested())
            return fail(LinkError::Stopped);
        if (end.hasExpired())
            return failOverLimit(limit);
        qint64 got = 0;
        const auto status =
            m_tcp->read(piece.data(), std::min<qint64>(assembler.wanted(), qint64(piece.size())),
                        nextWait(read, end), got);
        if (status == TcpChannel::ReadStatus::Dropped)
            return fail(LinkError::ConnectionDropped);
        if (status == TcpChannel::ReadStatus::TimedOut) {
            if (!read.hasExpired())
                continue;
            if (++readErrors >= kTcpReadErrorLimit)
                return fail(LinkError::Timeout);
            read.setRemainingTime(m_settings.netReadTimeout);
            continue;
        }
        read.setRemainingTime(m_settings.netReadTimeout);
        const auto outcome = assembler.addPiece(QByteArrayView(piece.data(), got));
        if (outcome == ReplyAssembler::Outcome::Complete)
            return true;
        if (outcome != ReplyAssembler::Outcome::NeedMore)
            return fail(errorFor(outcome));
    }
}

int TerminalLink::FindUsbPort() {
    for (const int port : m_ports.discoveryOrder()) {
        if (stopRequested())
            return 0;
        if (ProbePort(port))
            return port;
    }
    return 0;
}

bool TerminalLink::ProbePort(int comNumber) {
    const auto id = protocol::TerminalIdFor(m_machine.SerialNo);
    const auto request =
        id ? protocol::EncodeRequest(*id, protocol::Command::ProbePort) : std::nullopt;
    const QString device = m_ports.deviceFor(comNumber);
    if (!request || device.isEmpty())
        return false;
    SerialChannel channel;
    if (!channel.open(device, kUsbBaudRate))
        return false;
    if (!channel.write(*request))
        return false;

    // The probe looks at length and reply code only: any terminal that answers 17 bytes
    // with 0xB8 to our serial number is the one we are looking for.
    QByteArray answer;
    const QDeadlineTimer end(kProbeSilenceTimeout * kExchangeLimitFactor);
    QDeadlineTimer silence(kProbeSilenceTimeout);
    QByteArray piece;
    while (answer.size() < kProbeReplySize) {
        if (stopRequested() || silence.hasExpired() || end.hasExpired())
            return false;
        const auto status = channel.readPiece(kProbePieceSize, nextWait(silence, end), piece);
        if (status == SerialChannel::ReadStatus::Failed)
            return false;
        if (status == SerialChannel::ReadStatus::Data) {
            answer.append(piece);
            silence.setRemainingTime(kProbeSilenceTimeout);
        }
    }
    return answer.size() == kProbeReplySize &&
           static_cast<std::uint8_t>(answer[5]) ==
               protocol::ReplyCodeFor(protocol::Command::ProbePort);
}

const char* LinkErrorText(LinkError error) {
    switch (error) {
    case LinkError::None:
        return "no error";
    case LinkError::Busy:
        return "the link is in use by another operation";
    case LinkError::SerialNotAddressable:
        return "serial number cannot be addressed";
    case LinkError::BadAddress:
        return "bad terminal address";
    case LinkError::NoUsbTerminal:
        return "no USB port answered the probe for this serial number";
    case LinkError::PortFailed:
        return "serial port failed";
    case LinkError::ConnectFailed:
        return "TCP connection failed";
    case LinkError::NotConnected:
        return "not connected";
    case LinkError::WriteFailed:
        return "request could not be sent";
    case LinkError::Timeout:
        return "no reply (time-out)";
    case LinkError::ConnectionDropped:
        return "the terminal closed the connection";
    case LinkError::BadCrc:
        return "reply CRC mismatch";
    case LinkError::Overlong:
        return "reply longer than its length field";
    case LinkError::ReplyTooLarge:
        return "reply announces more bytes than the reply buffer holds";
    case LinkError::Stopped:
        return "stopped";
    }
    return "";
}

} // namespace tavrel::link
