#include "UserSending.h"

#include "SelectedUsers.h"
#include "TerminalUserRows.h"
#include "UserTransferPayload.h"
#include "UserTransfers.h"

namespace tavrel::personnel {
namespace {

// The progress bar of restore and upload runs to the number of persons plus this, and jumps
// to its end when the last batch is sent.
constexpr int kProgressReserve = 6;

bool SendTemplates(terminal::TerminalSession& session, const UserJob& job, std::uint32_t number,
                   const UserMessage& failed) {
    for (const int slot : {1, 2}) {
        if (UploadTemplate(session, job.programFolder, number, slot))
            continue;
        session.writeLine(QString::number(number) + failed.format({slot}));
        if (job.endCommandOnFailure())
            return false;
    }
    return true;
}

// Collects encoded persons and sends them 12 at a time.
class BatchSender {
public:
    BatchSender(terminal::TerminalSession& session, const UserJob& job, UserFormat format,
                SendingMessages messages)
        : m_session(session), m_job(job), m_format(format), m_messages(messages),
          m_withTemplates(!WithoutTemplateTransfer(session.machine().Model)) {}

    // Encodes the person into the batch and sends a full batch. A person who cannot be
    // encoded is named with the reason and left out. False when the command ended.
    bool add(const PersonToSend& person) {
        auto record = EncodeUserRecord(m_format, person);
        if (const auto* refusal = std::get_if<UserRefusal>(&record)) {
            m_session.writeLine(m_messages.batchFailed.text() + u'(' + person.userid + u')' + u' ' +
                                UserRefusalText(*refusal));
            return true;
        }
        if (QString asHeld; NameChangesOnTerminal(person.name, &asHeld))
            m_session.writeLine(person.userid + u' ' + person.name + kNameChanged.text() + asHeld);
        // A record was encoded, so the number is a decimal that fits.
        m_batch.push_back(BatchEntry{std::get<std::uint32_t>(ParsePersonnelNumber(person.userid)),
                                     std::get<QByteArray>(std::move(record))});
        if (int(m_batch.size()) < kMaxUsersPerBlock)
            return true;
        return flush();
    }
    // Sends what is collected; a half-filled batch goes only at the end of the persons.
    bool flush() {
        if (m_batch.empty())
            return true;
        m_sent += int(m_batch.size());
        const bool goOn = SendBatchAndTemplates(m_session, m_job, m_format, m_batch, m_messages,
                                                m_withTemplates, &m_stored);
        m_batch.clear();
        return goOn;
    }
    // The terminal was sent persons and kept none of them: the command failed there, whatever
    // its lines say about each batch.
    bool storedNothing() const { return m_sent > 0 && m_stored == 0; }

private:
    terminal::TerminalSession& m_session;
    const UserJob& m_job;
    UserFormat m_format;
    SendingMessages m_messages;
    bool m_withTemplates;
    std::vector<BatchEntry> m_batch;
    int m_sent = 0;
    int m_stored = 0;
};

void Finish(terminal::TerminalSession& session, const UserJob& job, int maximum,
            const UserMessage& done) {
    job.setProgress(maximum, maximum);
    job.setStatus(session.label() + done.text());
    session.writeResult(done.text());
}

} // namespace

bool SendBatchAndTemplates(terminal::TerminalSession& session, const UserJob& job,
                           UserFormat format, const std::vector<BatchEntry>& batch,
                           const SendingMessages& messages, bool withTemplates, int* storedCount) {
    std::vector<QByteArray> records;
    records.reserve(batch.size());
    for (const BatchEntry& entry : batch)
        records.push_back(entry.record);
    const StoredMask stored = SendUserBatch(session, format, records);
    if (stored.kind == StoredMask::Kind::BatchFailed) {
        session.writeLine(messages.batchFailed.text());
        return !job.endCommandOnFailure();
    }
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const BatchEntry& entry = batch[k];
        if (!stored.stored(int(k))) {
            session.writeLine(messages.batchFailed.text() + u'(' + QString::number(entry.number) +
                              u')');
            continue;
        }
        if (storedCount)
            ++*storedCount;
        if (withTemplates && !SendTemplates(session, job, entry.number, messages.templateFailed))
            return false;
    }
    return true;
}

bool RestoreTerminalUsers(terminal::TerminalSession& session, const UserJob& job,
                          UserFormat format) {
    QString error;
    const auto persons =
        ReadPairedPersons(job.database, session.item().record.clientNumber, &error);
    if (!persons) {
        session.writeResult(kPersonsUnreadable.text() + error);
        return false;
    }
    if (persons->empty()) {
        session.writeLine(session.label() + kNothingToRestore.text());
        return true;
    }
    const int maximum = int(persons->size()) + kProgressReserve;
    job.setProgress(0, maximum);
    job.setStatus(kRestoring.text());
    BatchSender sender(session, job, format, {kRestoreBatchFailed, kRestoreTemplateFailed});
    for (std::size_t index = 0; index < persons->size(); ++index) {
        // A stop leaves a half-filled batch unsent.
        if (!session.running())
            return false;
        if (!sender.add((*persons)[index]))
            return false;
        job.setProgress(int(index) + 1, maximum);
    }
    if (!sender.flush())
        return false;
    Finish(session, job, maximum, kRestoreDone);
    return !sender.storedNothing();
}

bool UploadSelectedUsers(terminal::TerminalSession& session, const UserJob& job, UserFormat format,
                         const std::vector<PersonToSend>& selected) {
    const int maximum = int(selected.size()) + kProgressReserve;
    BatchSender sender(session, job, format, {kUploadBatchFailed, kUploadTemplateFailed});
    if (!WalkPairedSelection(session, job, selected, maximum,
                             [&](const PersonToSend& person) { return sender.add(person); }))
        return false;
    if (!sender.flush())
        return false;
    Finish(session, job, maximum, kUploadDone);
    return !sender.storedNothing();
}

} // namespace tavrel::personnel
