#include "UserBackup.h"

#include "BackupStoreThread.h"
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

const std::array<UserMessage, 2> kBackupFingerFailed{kBackupFinger1Failed, kBackupFinger2Failed};

// Reads the templates the user's fingerprint byte announces into `person`; a template that
// cannot be read is a line. False when one failed and `AutoDisconnect` ends the command.
bool ReadTemplates(terminal::TerminalSession& session, const UserJob& job, ReadPerson& person) {
    const auto number = std::uint32_t(person.user.Ucode);
    for (const int slot : {1, 2}) {
        if ((person.user.UFP2 & slot) == 0)
            continue;
        if (auto bytes = ReadTemplate(session, number, slot)) {
            person.templates[std::size_t(slot - 1)] = std::move(*bytes);
            continue;
        }
        session.writeLine(QString::number(number) +
                          kBackupFingerFailed[std::size_t(slot - 1)].text());
        if (job.endCommandOnFailure())
            return false;
    }
    return true;
}

// Writes what the storage noted. False when a template file failed and `AutoDisconnect`
// ends the command.
bool WriteNotes(terminal::TerminalSession& session, const UserJob& job,
                BackupStoreThread& storage) {
    bool goOn = true;
    for (const StorageNote& note : storage.takeNotes()) {
        switch (note.kind) {
        case StorageNote::Kind::NotStored:
            session.writeLine(note.number + kMergeFailed.text() + note.error);
            break;
        case StorageNote::Kind::FilesNotDurable:
            session.writeLine(note.number + kMergeFailed.text() + kTemplatesNotDurable.text());
            break;
        case StorageNote::Kind::TemplateFailed:
            session.writeLine(note.number + kBackupFingerFailed[std::size_t(note.slot - 1)].text());
            goOn = goOn && !job.endCommandOnFailure();
            break;
        }
    }
    return goOn;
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
    BackupStoreThread storage(job.database.location(), session.item().record.clientNumber,
                              job.programFolder, job.autoDisconnect);
    const auto running = [&session] { return session.running(); };
    // Whether a stop or a failed template with `AutoDisconnect` cut the backup short. Whatever
    // ends it, the persons handed over are stored on the way out.
    bool cut = false;
    for (int index = 0; index < total && !cut && !storage.ended(); ++index) {
        if (!session.running()) {
            cut = true;
            break;
        }
        ReadPerson person{*DecodeUserRecord(format, (*read)[std::size_t(index)]), {}};
        const QString number = QString::number(person.user.Ucode);
        if (!PersonnelNumberFits(person.user.Ucode)) {
            session.writeLine(number + kReceivedNumberTooLarge.text());
            job.setProgress(index + 1, total);
            continue;
        }
        cut = withTemplates && !ReadTemplates(session, job, person);
        if (!storage.hand(std::move(person), running)) {
            cut = cut || !session.running();
            if (storage.silent())
                session.writeLine(number + kMergeFailed.text() + kStorageSilent.text());
            break;
        }
        cut = !WriteNotes(session, job, storage) || cut;
        job.setProgress(index + 1, total);
    }
    const BackupStoreThread::Outcome stored = storage.finish();
    cut = !WriteNotes(session, job, storage) || cut;
    if (!stored.filesDurable) {
        session.writeResult(kTemplatesNotDurable.text());
        return false;
    }
    if (cut)
        return false;
    if (!stored.answered || !stored.everyoneStored || storage.ended()) {
        session.writeResult(kBackupFailed.text());
        return false;
    }
    session.writeResult(kBackupDone.text());
    return true;
}

} // namespace tavrel::personnel
