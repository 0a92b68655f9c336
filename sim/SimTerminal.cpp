/*
 * Simulates one terminal's side of the protocol. answer checks the address, logs the request,
 * draws the planned faults, dispatches to the command table and encodes the reply as wire steps.
 * Fault counters in the plan are decremented as they are used, so one plan describes a sequence of
 * misbehaviours over successive requests. Every public method except the trivial accessors takes
 * the mutex.
 */
#include "SimTerminal.h"

#include "SimLog.h"
#include "commands/CommandTable.h"
#include "protocol/CommandCodes.h"
#include "protocol/Frame.h"
#include "protocol/HexText.h"

#include <algorithm>

namespace tavrel::sim {
namespace {

// Counts off one use of a fault; false once it is used up.
bool take(int& counter) {
    // A counter of 2 yields true, true, then false on every later call, leaving it at 0; zero or
    // negative counts as used up.
    return counter > 0 ? (--counter, true) : false;
}

} // namespace

SimTerminal::SimTerminal(const TerminalConfig& config)
    : m_serial(config.serial), m_commands(DefaultCommandTable()), m_faults(config.faults),
      m_generator(config.records) {
    m_state.serial = config.serial;
    m_state.model = config.model;
    m_state.firmware = config.firmware;
    m_state.parameterBlock1 = config.parameterBlock1;
    m_state.settings.parameterBlock2 = config.parameterBlock2;
    if (config.network)
        m_state.settings.network = *config.network;
    else
        m_state.settings.setMacFor(config.serial);
    m_state.counts = config.counts;
    m_generator.fillAtStart(m_state);
    GenerateUsers(m_state, config.users);
}

QList<ReplyStep> SimTerminal::answer(const protocol::Request& request) {
    const QMutexLocker lock(&m_mutex);
    // With answerToSerial set, the terminal answers that address instead of its own serial.
    if (request.terminalId != m_faults.answerToSerial.value_or(m_serial))
        return {};
    m_state.logCommand(request);
    if (m_faults.silent || m_faults.dropConnection) {
        qCDebug(lcSim) << "terminal" << m_serial << "ignores command" << Qt::hex << request.command;
        return BuildNoAnswerSteps(m_faults);
    }
    // Because this is a copy, the delay, CRC and late-reply changes below apply to this reply only
    // and never build up in the stored plan.
    FaultPlan replyFaults = m_faults;
    bool shortCount = false;
    if (request.command == protocol::Command::ReadRecords)
        replyFaults.delayMs += m_faults.recordReadDelayMs;
    switch (takeBlockReadFault(request.command)) {
    case BlockReadFault::None:
        break;
    case BlockReadFault::BadCrc:
        replyFaults.badCrc = true;
        break;
    case BlockReadFault::Silent:
        qCDebug(lcSim) << "terminal" << m_serial << "leaves a block read unanswered";
        return {};
    case BlockReadFault::ShortCount:
        shortCount = true;
        break;
    case BlockReadFault::Late:
        replyFaults.interimReplies = 1;
        replyFaults.interimGapMs = m_faults.lateReplyMs;
        break;
    }
    // A fixed refuseStatus wins for every command and leaves the refusal counters untouched. Only
    // without it is a counted refusal drawn, and only without a refusal does the handler run and
    // change state.
    HandlerResult result = m_faults.refuseStatus ? HandlerResult{*m_faults.refuseStatus, {}}
                           : takeRefusal(request.command) ? HandlerResult{kStatusRefused, {}}
                                                          : m_commands.dispatch(m_state, request);
    if (shortCount && !result.data.isEmpty()) {
        // Lowers the count in the first data byte, never below zero: a block of 12 with
        // shortCountBy 3 claims 9, and one of 2 with shortCountBy 5 claims 0.
        const int claimed = std::max(0, std::uint8_t(result.data[0]) - m_faults.shortCountBy);
        result.data[0] = static_cast<char>(claimed);
    }
    // An unsupported command is still answered with whatever dispatch returned; this line only
    // logs it.
    if (!m_commands.handles(request.command))
        qCInfo(lcSim) << "terminal" << m_serial << "does not support command" << Qt::hex
                      << request.command;
    const QByteArray reply = protocol::EncodeReply(
        request.terminalId, protocol::ReplyCodeFor(request.command), result.status, result.data);
    qCDebug(lcSim).noquote() << "terminal" << m_serial << "replies" << protocol::HexBytes(reply);
    return BuildReplySteps(replyFaults, request.terminalId, reply);
}

SimTerminal::BlockReadFault SimTerminal::takeBlockReadFault(std::uint8_t command) {
    // At most one counter is spent per read, in this order. With recordReadsBeforeFault 2 and
    // badCrcRecordReads 1, reads 1 and 2 go through, read 3 has a bad CRC, and read 4 moves on to
    // the silent counter.
    if (command == protocol::Command::ReadRecords) {
        if (take(m_faults.recordReadsBeforeFault))
            return BlockReadFault::None;
        if (take(m_faults.badCrcRecordReads))
            return BlockReadFault::BadCrc;
        if (take(m_faults.silentRecordReads))
            return BlockReadFault::Silent;
        if (take(m_faults.shortCountRecordReads))
            return BlockReadFault::ShortCount;
        if (take(m_faults.lateRecordReads))
            return BlockReadFault::Late;
    } else if (command == protocol::Command::ReadUsers27 ||
               command == protocol::Command::ReadUsers30) {
        if (take(m_faults.userReadsBeforeFault))
            return BlockReadFault::None;
        if (take(m_faults.badCrcUserReads))
            return BlockReadFault::BadCrc;
        if (take(m_faults.silentUserReads))
            return BlockReadFault::Silent;
    }
    return BlockReadFault::None;
}

bool SimTerminal::takeRefusal(std::uint8_t command) {
    // refusedCommand refuses that command on every request without counting down, while the
    // counters refuse only the next few user or template commands.
    if (m_faults.refusedCommand == command)
        return true;
    switch (command) {
    case protocol::Command::WriteUsers27:
    case protocol::Command::WriteUsers30:
        return take(m_faults.refusedUserWrites);
    case protocol::Command::ReadTemplate:
        return take(m_faults.refusedTemplateReads);
    case protocol::Command::WriteTemplate:
        return take(m_faults.refusedTemplateWrites);
    default:
        return false;
    }
}

FaultPlan SimTerminal::faults() const {
    const QMutexLocker lock(&m_mutex);
    return m_faults;
}

void SimTerminal::setFaults(const FaultPlan& faults) {
    const QMutexLocker lock(&m_mutex);
    m_faults = faults;
}

SimTerminalState SimTerminal::snapshot() const {
    const QMutexLocker lock(&m_mutex);
    return m_state;
}

void SimTerminal::updateState(const std::function<void(SimTerminalState&)>& change) {
    const QMutexLocker lock(&m_mutex);
    change(m_state);
}

void SimTerminal::generateRecord() {
    const QMutexLocker lock(&m_mutex);
    if (!m_generator.addOneNow(m_state))
        qCDebug(lcSim) << "terminal" << m_serial << "could not store a generated record";
}

} // namespace tavrel::sim
