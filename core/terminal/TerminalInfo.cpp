/*
 * Reads a terminal's model, information block and firmware version, and stores what it learns on
 * the session's current machine and list item. The cached readers consult the item first.
 * SecondsTimestamps is set on the machine whenever the firmware version is known, whether it was
 * read or cached.
 */
#include "TerminalInfo.h"

#include "TerminalCapabilities.h"
#include "protocol/CommandCodes.h"
#include "protocol/TerminalInfoPayload.h"
#include "records/RecordCounts.h"

namespace tavrel::terminal {

bool ReadModel(TerminalSession& session) {
    protocol::ReplyFrame reply;
    if (!session.request(protocol::Command::ReadModel, {}, reply)) {
        // Only failure writes a line; success is silent.
        session.writeResult(MessageText("Msg165", QStringLiteral("获取终端型号失败")));
        return false;
    }
    session.machine().Model = protocol::DecodeModelName(reply.data());
    return true;
}

bool ReadModelCached(TerminalSession& session) {
    if (!session.item().model.isEmpty()) {
        // The machine's Model is set from the cache too, so callers find it there on either path.
        session.machine().Model = session.item().model;
        return true;
    }
    if (!ReadModel(session))
        return false;
    session.item().model = session.machine().Model;
    return true;
}

std::optional<QByteArray> ReadTerminalInfo(TerminalSession& session) {
    protocol::ReplyFrame reply;
    // A reply shorter than the block counts as a failure and gets the same line as a failed
    // exchange.
    if (!session.request(protocol::Command::ReadTerminalInfo, {}, reply) ||
        reply.data().size() < protocol::kTerminalInfoBlockSize) {
        session.writeResult(MessageText("Msg46", QStringLiteral("获取终端参数失败")));
        return std::nullopt;
    }
    // The block is copied out of the reply as a QByteArray, so it outlives the local reply frame.
    const QByteArray block = reply.data().first(protocol::kTerminalInfoBlockSize).toByteArray();
    session.machine().SecondsTimestamps = SecondsTimestamps(protocol::DecodeFirmwareVersion(block));
    return block;
}

std::optional<QString> ReadFirmwareCached(TerminalSession& session) {
    QString& cache = session.item().firmware;
    if (cache.isEmpty()) {
        const auto block = ReadTerminalInfo(session);
        if (!block)
            return std::nullopt;
        cache = protocol::DecodeFirmwareVersion(*block);
    }
    session.machine().SecondsTimestamps = SecondsTimestamps(cache);
    // The cache holds the full decoded text, but only the first kFirmwareVersionSize characters
    // are returned.
    return cache.left(protocol::kFirmwareVersionSize);
}

std::optional<UnitInfo> ReadUnitInfo(TerminalSession& session) {
    UnitInfo info;
    const auto counts = records::ReadRecordCounts(session);
    session.item().reached = counts.has_value();
    if (!counts)
        return std::nullopt;
    info.counts = *counts;
    const auto block = ReadTerminalInfo(session);
    // Reached was set true by the counts read, so a failed information read has to clear it again.
    if (!block) {
        session.item().reached = false;
        return std::nullopt;
    }
    info.firmware = protocol::FirmwareVersionText(*block);
    return info;
}

} // namespace tavrel::terminal
