/*
 * Carries out single user and template exchanges with the current terminal. `Exchange` counts a
 * call as answered only when the session exchange succeeds and the reply code is the one expected
 * for the command. Each caller then reads the status in its own way. A downloaded 338-byte
 * template is stored as two 169-byte halves in the person's template file, and an upload reads
 * that file back through `ReadTemplateFile`. Wire slots 1 and 2 are mapped to file indices 0 and 1
 * before any path is built.
 */
#include "UserTransfers.h"

#include "TemplateFile.h"
#include "protocol/CommandCodes.h"

namespace tavrel::personnel {
namespace {

// Slots are 1 and 2 on the wire and 0 and 1 in file names.
QString TemplatePath(const QString& programFolder, std::uint32_t number, int slot) {
    // Example: wire slot 2 names the file for index 1.
    return TemplateFilePath(programFolder, number, slot - 1);
}

bool Exchange(terminal::TerminalSession& session, std::uint8_t command, QByteArrayView data,
              protocol::ReplyFrame& reply) {
    // The status is not checked here; a wrong reply code fails the call even when the transport
    // succeeded.
    return session.exchange(command, data, reply) &&
           reply.code() == protocol::ReplyCodeFor(command);
}

} // namespace

StoredMask SendUserBatch(terminal::TerminalSession& session, UserFormat format,
                         const std::vector<QByteArray>& records) {
    protocol::ReplyFrame reply;
    if (!Exchange(session, WriteUsersCommand(format), EncodeUserBlock(records), reply))
        return {};
    return InterpretUserWriteReply(reply.status(), reply.data());
}

std::optional<QByteArray> ReadTemplate(terminal::TerminalSession& session, std::uint32_t number,
                                       int slot) {
    protocol::ReplyFrame reply;
    if (!Exchange(session, protocol::Command::ReadTemplate,
                  EncodeTemplateReadRequest(number, std::uint8_t(slot)), reply))
        return std::nullopt;
    const TemplateReply got = InterpretTemplateReadReply(reply.status(), reply.data());
    // `Template` replies always carry exactly 338 bytes, so the halves taken by `DownloadTemplate`
    // are both 169 bytes.
    if (got.kind == TemplateReply::Kind::Template)
        return got.templateBytes;
    // Empty bytes, not nothing, so callers can tell "no template" apart from a failure.
    if (got.kind == TemplateReply::Kind::NoTemplate)
        return QByteArray();
    return std::nullopt;
}

bool DownloadTemplate(terminal::TerminalSession& session, const QString& programFolder,
                      std::uint32_t number, int slot, TemplateFileBatch* batch) {
    const auto bytes = ReadTemplate(session, number, slot);
    // True for an empty slot (bytes present but empty), false for a failed or refused read; no
    // file is touched in either case.
    if (!bytes || bytes->isEmpty())
        return bytes.has_value();
    const QString path = TemplatePath(programFolder, number, slot);
    const QByteArrayView whole(*bytes);
    // Through a batch, the write becomes durable only when the batch is flushed; otherwise the
    // file is written at once.
    return batch
               ? batch->write(path, whole.first(kTemplateHalfSize), whole.sliced(kTemplateHalfSize))
               : WriteTemplateFile(path, whole.first(kTemplateHalfSize),
                                   whole.sliced(kTemplateHalfSize));
}

std::optional<QByteArray> TemplateToSend(const QString& programFolder, std::uint32_t number,
                                         int slot) {
    return ReadTemplateFile(TemplatePath(programFolder, number, slot));
}

bool UploadTemplate(terminal::TerminalSession& session, const QString& programFolder,
                    std::uint32_t number, int slot) {
    const auto templateBytes = TemplateToSend(programFolder, number, slot);
    // A missing or unreadable file sends nothing and reports success.
    if (!templateBytes)
        return true;
    protocol::ReplyFrame reply;
    // Only the refusal status fails the upload; any other status with the right reply code counts
    // as stored.
    return Exchange(session, protocol::Command::WriteTemplate,
                    EncodeTemplateWriteRequest(number, std::uint8_t(slot), *templateBytes),
                    reply) &&
           reply.status() != kTransferRefused;
}

bool DeleteTerminalUser(terminal::TerminalSession& session, std::uint32_t number) {
    protocol::ReplyFrame reply;
    // The status is ignored; only the exchange and the reply code decide success.
    return Exchange(session, protocol::Command::DeleteUser, EncodeDeleteUserRequest(number), reply);
}

} // namespace tavrel::personnel
