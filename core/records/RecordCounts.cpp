/*
 * Asks the terminal for its record counts and decodes the reply. Failure gives an empty result and
 * a message, unless quiet.
 */
#include "RecordCounts.h"

#include "protocol/CommandCodes.h"

namespace tavrel::records {

std::optional<protocol::RecordCounts> ReadRecordCounts(terminal::TerminalSession& session,
                                                       bool quiet) {
    protocol::ReplyFrame reply;
    std::optional<protocol::RecordCounts> counts;
    // Only a reply from a successful request is decoded.
    if (session.request(protocol::Command::ReadRecordCounts, {}, reply))
        counts = protocol::DecodeRecordCounts(reply.data());
    // When the request fails, counts stays empty and the failure line goes out.
    if (!counts && !quiet)
        session.writeResult(
            terminal::MessageText("Msg119", QStringLiteral("读取考勤机上的记录数信息失败")));
    return counts;
}

} // namespace tavrel::records
