#include "RecordDownload.h"

#include "RecordCounts.h"
#include "RecordLogging.h"
#include "RecordMessages.h"
#include "RecordRepair.h"
#include "protocol/CommandCodes.h"

#include <algorithm>

namespace tavrel::records {
namespace {

// Where the reply code stands in a reply frame. The reply buffer of a block is cleared only
// once per block, so a code left there by a damaged reply keeps the block's repeats going.
constexpr int kReplyCodeOffset = 5;

void writeUnlessQuiet(terminal::TerminalSession& session, const RecordJob& job,
                      const QString& text) {
    if (!job.quiet())
        session.writeResult(text);
}

QString downloadDoneText(int total, int read) {
    QString text = kDownloadDone.text();
    for (const int number : {total, read}) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(number));
    }
    return text;
}

// Sends one request without judging the reply: the block loop tells a damaged reply from
// none at all, and a refused reply from both.
bool exchange(terminal::TerminalSession& session, std::uint8_t command, QByteArrayView data,
              protocol::ReplyFrame& reply) {
    const auto id = protocol::TerminalIdFor(session.machine().SerialNo);
    const auto frame = id ? protocol::EncodeRequest(*id, command, data) : std::nullopt;
    return frame && session.link().ExchangeFrame(*frame, reply);
}

struct BlockRun {
    bool complete = false;
    int received = 0; // records that arrived and are stored
};

// The block loop over `total` records, starting with `firstBlock`. A refused reply is a
// quiet line unless `refusalAlwaysShown`; a failed store is always shown.
BlockRun downloadBlocks(terminal::TerminalSession& session, RecordJob& job, int total,
                        std::uint8_t firstBlock, bool refusalAlwaysShown) {
    BlockRun run;
    job.setProgress(0, total);
    const int blocks = (total + protocol::kMaxRecordsPerBlock - 1) / protocol::kMaxRecordsPerBlock;
    int asked = 0;
    for (int block = 0; block < blocks; ++block) {
        if (!session.running())
            return run;
        const int count = std::min(total - asked, protocol::kMaxRecordsPerBlock);
        const auto wanted = static_cast<std::uint8_t>(count);
        protocol::ReplyFrame reply;
        bool arrived =
            exchange(session, protocol::Command::ReadRecords,
                     protocol::EncodeRecordReadRequest(
                         block == 0 ? firstBlock : protocol::RecordRead::NextBlock, wanted),
                     reply);
        // A block whose first attempt brought nothing at all is not asked for again: a
        // terminal that does not answer would only cost three more time-outs.
        for (int repeats = 0; !arrived; ++repeats) {
            if (reply.constData()[kReplyCodeOffset] == 0 || repeats >= kMaxBlockRepeats) {
                writeUnlessQuiet(session, job, kBlockFailed.text());
                return run;
            }
            if (!session.running())
                return run;
            qCDebug(lcRecords) << "block" << block << "damaged; asking again";
            arrived = exchange(
                session, protocol::Command::ReadRecords,
                protocol::EncodeRecordReadRequest(protocol::RecordRead::SameBlockAgain, wanted),
                reply);
        }
        if (!reply.answers(protocol::Command::ReadRecords)) {
            if (refusalAlwaysShown)
                session.writeResult(kBlockFailed.text());
            else
                writeUnlessQuiet(session, job, kBlockFailed.text());
            return run;
        }
        const BlockStoreResult stored = job.storage.StoreRecordBlock(session, reply.data(), count);
        if (!stored.stored) {
            // The database refused the block: the terminal must keep the records as new.
            session.writeResult(kBlockFailed.text());
            return run;
        }
        run.received += stored.received;
        asked += count;
        job.setProgress(asked, total);
    }
    run.complete = true;
    return run;
}

// Tells the terminal what it may forget, once every record downloaded is stored for good.
// `markCount` new records become read; the terminal is cleared instead when `AutoDelRec` is
// set, `mayClear` holds, every record asked for arrived and the terminal's record count is
// still `recordCountBefore` (no record came in meanwhile). A failed count read sends nothing.
void acknowledge(terminal::TerminalSession& session, RecordJob& job, int recordCountBefore,
                 int markCount, bool everythingArrived, bool mayClear) {
    if (job.autoDelRec && mayClear) {
        const auto after = ReadRecordCounts(session, job.quiet());
        if (!after)
            return;
        if (after->RecordCount == recordCountBefore && everythingArrived) {
            ClearTerminalRecords(session, job.quiet());
            return;
        }
    }
    if (markCount > 0)
        MarkRecordsRead(session, markCount);
}

} // namespace

bool ReadNewRecords(terminal::TerminalSession& session, RecordJob& job) {
    const auto counts = ReadRecordCounts(session, job.quiet());
    if (!counts)
        return false;
    const int total = counts->NewRecordCount;
    if (total <= 0) {
        writeUnlessQuiet(session, job, kNoNewRecords.text());
        return true;
    }
    const BlockRun run =
        downloadBlocks(session, job, total, protocol::RecordRead::FirstOfNew, false);
    if (!run.complete)
        return false;
    writeUnlessQuiet(session, job, downloadDoneText(total, run.received));
    // Only what arrived is marked: a terminal that sent short blocks keeps the rest as new.
    acknowledge(session, job, counts->RecordCount, std::min(total, run.received),
                run.received >= total, !job.quiet());
    return true;
}

bool ReadAllRecords(terminal::TerminalSession& session, RecordJob& job) {
    const auto counts = ReadRecordCounts(session, job.quiet());
    if (!counts)
        return false;
    const int total = counts->RecordCount;
    const bool inRepair = !session.machine().NewRecordsOnly;
    if (total <= 0) {
        if (inRepair)
            FinishRecordRepair(session, job.storage.connection(), false);
        session.writeResult(kNoRecords.text());
        return true;
    }
    const BlockRun run =
        downloadBlocks(session, job, total, protocol::RecordRead::FirstOfAll, true);
    if (!run.complete)
        return false;
    session.writeResult(downloadDoneText(total, run.received));
    if (inRepair)
        FinishRecordRepair(session, job.storage.connection(), true);
    // The new records are the newest ones, at the end of a full download; of those only the
    // ones that arrived are marked.
    const int fresh = std::max(0, counts->NewRecordCount);
    const int freshArrived = std::max(0, run.received - (total - fresh));
    acknowledge(session, job, total, std::min(fresh, freshArrived), run.received >= total, true);
    return true;
}

bool MarkRecordsRead(terminal::TerminalSession& session, int count) {
    protocol::ReplyFrame reply;
    const QByteArray data =
        count > 0 ? protocol::EncodeRecordMarkRequest(protocol::RecordMark::MarkRead,
                                                      std::uint32_t(count))
                  : protocol::EncodeRecordMarkRequest(protocol::RecordMark::MarkNone, 0);
    return session.request(protocol::Command::ClearOrMarkRecords, data, reply);
}

bool ClearTerminalRecords(terminal::TerminalSession& session, bool quiet) {
    protocol::ReplyFrame reply;
    if (!session.request(protocol::Command::ClearOrMarkRecords,
                         protocol::EncodeRecordMarkRequest(protocol::RecordMark::ClearAll, 0),
                         reply)) {
        session.writeResult(kClearFailed.text());
        return false;
    }
    if (!quiet)
        session.writeResult(kCleared.text());
    return true;
}

} // namespace tavrel::records
