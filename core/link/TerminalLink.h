#pragma once

#include "FrameLog.h"
#include "LinkSettings.h"
#include "MachineInfo.h"
#include "PortDirectory.h"
#include "SerialChannel.h"
#include "TcpChannel.h"
#include "protocol/Frame.h"
#include "protocol/ReplyAssembler.h"

#include <atomic>
#include <memory>

namespace tavrel::link {

enum class LinkError {
    None,
    Busy,                 // another user holds the link
    SerialNotAddressable, // the serial number does not fit the 32-bit terminal id
    BadAddress,           // COM number or TCP address cannot be used
    NoUsbTerminal,        // no listed port answered the probe
    PortFailed,           // the serial port could not be opened or configured
    ConnectFailed,        // the TCP connection could not be made
    NotConnected,
    WriteFailed,
    Timeout,
    ConnectionDropped,
    BadCrc,
    Overlong,
    ReplyTooLarge,
    Stopped, // the operation was stopped while the link waited
};

// The link to one terminal at a time: opens it, carries request frames to it and reply frames
// back, writes both to the daily frame log and closes it again.
//
// The link is used by one thread at a time (the engine thread in the desktop program). Every
// wait ends by a time-out, and every exchange by its overall limit however the terminal keeps
// it going; nothing here loops forever. Every wait also looks at the operation's running flag
// and ends soon after a stop. It reports why the last call failed (lastError) and never shows
// anything itself.
//
// In COM/RS485 mode the link keeps the bus pause itself: every exchange but the first after
// connecting waits DelayTime first. Operations must not add that pause again.
class TerminalLink {
public:
    TerminalLink(LinkSettings settings, PortDirectory ports, std::shared_ptr<FrameLog> log);
    ~TerminalLink();
    TerminalLink(const TerminalLink&) = delete;
    TerminalLink& operator=(const TerminalLink&) = delete;

    // The current terminal; fill it before ConnectTerminal.
    TMachineInfo& machineInfo() { return m_machine; }
    const TMachineInfo& machineInfo() const { return m_machine; }
    const LinkSettings& settings() const { return m_settings; }
    // New time-outs from the base settings, taken between operations only: refused while the
    // link is held, so no exchange sees its settings change under it.
    bool applySettings(LinkSettings settings);

    // Opens the link to the current terminal. Refused at once, touching nothing, while the
    // link is held. A failed attempt releases the guard again, so no caller can leave the
    // link locked behind it.
    bool ConnectTerminal();
    void DisconnectTerminal();
    bool LinkBusy() const { return m_busy.load(); }
    // From any thread, for a program that is closing: works as a stop that cannot be undone,
    // so the wait under way ends within kStopPollInterval and every later connect and exchange
    // fails at once. A terminal that has not answered is not waited for any longer.
    void shutDown() { m_shutDown = true; }

    // The running flag of the operations that use the link. Once it is cleared, a connect or
    // exchange in progress ends within kStopPollInterval and fails with LinkError::Stopped,
    // and none starts, so no request goes out after a stop. Without a flag (the default) only
    // the time-outs end them. Set while the link is not in use.
    void setRunningFlag(const std::atomic<bool>* running) { m_running = running; }
    bool stopRequested() const { return m_shutDown || (m_running && !m_running->load()); }

    // Sends the request and waits for its reply. True when a complete frame with a correct
    // CRC is in `reply`; reply code and status are the caller's to check.
    bool ExchangeFrame(QByteArrayView request, protocol::ReplyFrame& reply);

    // The COM port on which the current terminal answers the probe, or 0.
    int FindUsbPort();
    bool ProbePort(int comNumber);

    LinkError lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }

private:
    bool openSerial(int comNumber, qint32 baudRate);
    bool connectUsb();
    bool connectTcp();
    bool connectSerial();
    // Collect the reply to a request already sent.
    bool ExchangeSerial(protocol::ReplyAssembler& assembler);
    bool ExchangeTcp(protocol::ReplyAssembler& assembler);
    // The bus pause; false when the operation was stopped during it.
    bool pause(Milliseconds duration) const;
    bool fail(LinkError error, const QString& detail = {});
    bool failOverLimit(Milliseconds limit);

    LinkSettings m_settings;
    const PortDirectory m_ports;
    const std::shared_ptr<FrameLog> m_log;
    TMachineInfo m_machine;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_shutDown{false};
    const std::atomic<bool>* m_running = nullptr;
    std::unique_ptr<SerialChannel> m_serial;
    std::unique_ptr<TcpChannel> m_tcp;
    int m_exchangesSinceConnect = 0;
    // Reply codes of answers the terminal still owes: requests it answered only with an
    // interim reply before the time-out.
    QList<std::uint8_t> m_owedReplyCodes;
    LinkError m_lastError = LinkError::None;
    QString m_lastErrorText;
};

const char* LinkErrorText(LinkError error);

} // namespace tavrel::link
