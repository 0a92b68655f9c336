#include "UserBackup.h"

#include "TerminalUserRows.h"
#include "UserMessages.h"
#include "UserTransferPayload.h"
#include "UserTransfers.h"
#include "protocol/CommandCodes.h"
#include "records/RecordCounts.h"

namespace tavrel::personnel {
namespace {

// A damaged reply to a block is asked for again this many times at most.
constexpr int kMaxBlockRepeats = 3;
// Where the reply code stands in a reply frame. The reply buffer of a block is cleared only
// once per block, so a code left there by a damaged reply keeps the block's repeats going.
constexpr int kReplyCodeOffset = 5;

// Downloads the templates the user's fingerprint byte announces; false when one failed and
// `AutoDisconnect` ends the command.
bool BackUpTemplates(terminal::TerminalSession& session, const UserJob& job, const MemUser& user,
                     TemplateFileBatch& files) {
    const auto number = std::uint32_t(user.Ucode);
    for (const auto& [slot, failed] :
         {std::pair{1, kBackupFinger1Failed}, std::pair{2, kBackupFinger2Failed}}) {
        if ((user.UFP2 & slot) == 0)
            continue;
        if (DownloadTemplate(session, job.programFolder, number, slot, &files))
            continue;
        session.writeLine(QString::number(number) + failed.text());
        if (job.endCommandOnFailure())
            return false;
    }
    return true;
}

// Stores the open batch of persons: their template files are made durable first, then their
// rows are committed, so no stored row ever comes ahead of the files downloaded for it; when
// the files cannot be made durable, the rows are not stored either. A person not stored is
// named with the reason. False when some of the batch could not be stored (`filesDurable`
// then tells whether the files were the reason).
bool StoreBatch(terminal::TerminalSession& session, TerminalUserMerge& merge,
                TemplateFileBatch& files, bool& filesDurable) {
    QString error;
    QStringList lost;
    if (files.flush()) {
        lost = merge.commit(&error);
    } else {
        filesDurable = false;
        error = kTemplatesNotDurable.text();
        lost = merge.rollback();
    }
    for (const QString& number : lost)
        session.writeLine(number + kMergeFailed.text() + error);
    return lost.isEmpty();
}

} // namespace

std::optional<std::vector<QByteArray>>
ReadUserBlock(terminal::TerminalSession& session, UserFormat format, bool firstBlock, int count) {
    const std::uint8_t command = ReadUsersCommand(format);
    const auto wanted = std::uint8_t(count);
    protocol::ReplyFrame reply;
    bool arrived = session.exchange(
        command,
        EncodeUserReadRequest(firstBlock ? UserRead::FirstBlock : UserRead::NextBlock, wanted),
        reply);
    // A block whose first attempt brought nothing at all is not asked for again: a terminal
    // that does not answer would only cost three more time-outs.
    for (int repeats = 0; !arrived; ++repeats) {
        if (reply.constData()[kReplyCodeOffset] == 0 || repeats >= kMaxBlockRepeats ||
            !session.running())
            return std::nullopt;
        arrived = session.exchange(command, EncodeUserReadRequest(UserRead::SameBlockAgain, wanted),
                                   reply);
    }
    if (!reply.answers(command))
        return std::nullopt;
    std::vector<QByteArray> records;
    for (const QByteArrayView record : SplitUserBlock(format, reply.data()))
        records.push_back(record.toByteArray());
    return records;
}

std::optional<std::vector<QByteArray>> ReadTerminalUsers(terminal::TerminalSession& session,
                                                         const UserJob& job, UserFormat format,
                                                         int users) {
    job.setProgress(0, users);
    std::vector<QByteArray> read;
    read.reserve(std::size_t(users));
    int asked = 0;
    for (int block = 0; asked < users; ++block) {
        if (!session.running())
            return std::nullopt;
        const int count = std::min(users - asked, kMaxUsersPerBlock);
        auto got = ReadUserBlock(session, format, block == 0, count);
        if (!got) {
            session.writeResult(kBackupFailed.text());
            return std::nullopt;
        }
        read.insert(read.end(), got->begin(), got->end());
        asked += count;
        job.setProgress(asked, users);
    }
    return read;
}

bool BackupTerminalUsers(terminal::TerminalSession& session, const UserJob& job,
                         UserFormat format) {
    const auto counts = records::ReadRecordCounts(session);
    if (!counts)
        return false;
    const int users = counts->UserCount;
    if (users == 0) {
        session.writeResult(kNoUsers.text());
        return true;
    }
    const auto read = ReadTerminalUsers(session, job, format, users);
    if (!read)
        return false;
    // Every block asked for arrived, so the count read is the count asked for.
    session.writeResult(kUsersRead.format({users, users}));

    const int total = int(read->size());
    job.setProgress(0, total);
    session.writeResult(kTemplateBackupStarts.text());
    const bool withTemplates = !WithoutTemplateTransfer(session.machine().Model);
    TerminalUserMerge merge(job.database, session.item().record.clientNumber);
    TemplateFileBatch files;
    bool everyoneStored = true;
    bool filesDurable = true;
    // Whether a stop or a failed template with `AutoDisconnect` cut the merge short. Whatever
    // ends it, the batch open then is stored on the way out.
    bool cut = false;
    for (int index = 0; index < total; ++index) {
        if (!session.running()) {
            cut = true;
            break;
        }
        const MemUser user = *DecodeUserRecord(format, (*read)[std::size_t(index)]);
        const QString number = QString::number(user.Ucode);
        if (!PersonnelNumberFits(user.Ucode)) {
            session.writeLine(number + kReceivedNumberTooLarge.text());
            job.setProgress(index + 1, total);
            continue;
        }
        QString error;
        const auto outcome = merge.merge(user, &error);
        if (outcome != TerminalUserMerge::Outcome::Stored) {
            session.writeLine(number + kMergeFailed.text() + error);
            everyoneStored = false;
            // A database that cannot begin a transaction would refuse every user left.
            if (outcome == TerminalUserMerge::Outcome::Unusable)
                break;
        } else if (withTemplates && !BackUpTemplates(session, job, user, files)) {
            cut = true;
            break;
        }
        if (merge.batchDue())
            everyoneStored = StoreBatch(session, merge, files, filesDurable) && everyoneStored;
        job.setProgress(index + 1, total);
    }
    everyoneStored = StoreBatch(session, merge, files, filesDurable) && everyoneStored;
    if (!filesDurable) {
        session.writeResult(kTemplatesNotDurable.text());
        return false;
    }
    if (cut)
        return false;
    if (!everyoneStored) {
        session.writeResult(kBackupFailed.text());
        return false;
    }
    session.writeResult(kBackupDone.text());
    return true;
}

} // namespace tavrel::personnel
