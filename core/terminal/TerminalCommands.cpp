/*
 * Runs simple commands that carry no reply data. Each sends one request through the session and
 * writes one localized result line, the success or the failure text.
 */
#include "TerminalCommands.h"

#include "protocol/ClockPayload.h"
#include "protocol/CommandCodes.h"

namespace tavrel::terminal {
namespace {

struct Outcome {
    const char* key;
    const char* defaultText;
};

bool runCommand(TerminalSession& session, std::uint8_t command, QByteArrayView data,
                Outcome success, Outcome failure) {
    protocol::ReplyFrame reply;
    // A failed exchange and a reply that does not answer the command both make request return
    // false, so both get the failure line.
    const bool ok = session.request(command, data, reply);
    const Outcome& outcome = ok ? success : failure;
    session.writeResult(MessageText(outcome.key, QString::fromUtf8(outcome.defaultText)));
    return ok;
}

} // namespace

bool SetTerminalClock(TerminalSession& session) {
    // The clock payload is built from the time as arguments are evaluated, before the request is
    // sent.
    return runCommand(session, protocol::Command::SetClock,
                      protocol::EncodeClockPayload(QDateTime::currentDateTime()),
                      {"Msg2", "同步时间成功"}, {"Msg1", "同步时间失败"});
}

bool InitialiseTerminal(TerminalSession& session) {
    return runCommand(session, protocol::Command::InitialiseTerminal, {}, {"Msg4", "初始化成功"},
                      {"Msg3", "初始化失败"});
}

bool OpenDoor(TerminalSession& session) {
    return runCommand(session, protocol::Command::OpenDoor, {}, {"Msg6", "软件开门成功"},
                      {"Msg5", "软件开门失败"});
}

bool ClearAdministrators(TerminalSession& session) {
    return runCommand(session, protocol::Command::ClearAdministrators, {},
                      {"Msg164", "清除管理员成功"}, {"Msg163", "清除管理员失败"});
}

} // namespace tavrel::terminal
