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

// How a block loop ended.
enum class BlockRunEnd {
    Complete,
    Stopped,     // the operation was stopped between blocks
    LinkFailed,  // a block did not come, or was refused
    StoreFailed, // the database refused a block
};

struct BlockRun {
    BlockRunEnd end = BlockRunEnd::Stopped;
    int received = 0; // records that arrived and are stored
    // Records stored in order from the first on which the terminal's read position and the
    // stored records agree: every block up to here brought exactly the records asked for
    // under a count byte saying so. The first block that does not ends the count (its
    // records are stored and counted), since where the terminal went on from is unknown.
    int markable = 0;
    bool inStep = true;

    void add(const BlockStoreResult& stored, int asked) {
        received += stored.received;
        if (!inStep)
            return;
        markable += stored.received;
        inStep = stored.received == asked && stored.claimed == asked;
    }
};

// The block loop over `total` records, starting with `firstBlock`. A refused reply is a
// quiet line unless `refusalAlwaysShown`; a failed store is always shown.
BlockRun runBlocks(terminal::TerminalSession& session, RecordJob& job, int total,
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
        // Without judging the reply: the loop tells a damaged reply from none at all, and a
        // refused reply from both.
        bool arrived =
            session.exchange(protocol::Command::ReadRecords,
                             protocol::EncodeRecordReadRequest(
                                 block == 0 ? firstBlock : protocol::RecordRead::NextBlock, wanted),
                             reply);
        // A block whose first attempt brought nothing at all is not asked for again: a
        // terminal that does not answer would only cost three more time-outs.
        for (int repeats = 0; !arrived; ++repeats) {
            if (reply.constData()[kReplyCodeOffset] == 0 || repeats >= kMaxBlockRepeats) {
                writeUnlessQuiet(session, job, kBlockFailed.text());
                run.end = BlockRunEnd::LinkFailed;
                return run;
            }
            if (!session.running())
                return run;
            qCDebug(lcRecords) << "block" << block << "damaged; asking again";
            arrived = session.exchange(
                protocol::Command::ReadRecords,
                protocol::EncodeRecordReadRequest(protocol::RecordRead::SameBlockAgain, wanted),
                reply);
        }
        if (!reply.answers(protocol::Command::ReadRecords)) {
            if (refusalAlwaysShown)
                session.writeResult(kBlockFailed.text());
            else
                writeUnlessQuiet(session, job, kBlockFailed.text());
            run.end = BlockRunEnd::LinkFailed;
            return run;
        }
        const BlockStoreResult stored = job.storage.StoreRecordBlock(session, reply.data(), count);
        if (!stored.stored) {
            // The database refused the block: the terminal must keep the records as new.
            session.writeResult(stored.recStatusUnread ? kRecStatusUnread.text()
                                                       : kBlockFailed.text());
            run.end = BlockRunEnd::StoreFailed;
            return run;
        }
        if (stored.claimed != stored.received)
            qCWarning(lcRecords) << "block" << block << "claims" << stored.claimed << "records and"
                                 << "carries" << stored.received;
        run.add(stored, count);
        asked += count;
        job.setProgress(asked, total);
    }
    run.end = BlockRunEnd::Complete;
    return run;
}

// The block loop, ending with every stored block committed, however it ended. Blocks that
// cannot be committed make it a failed store, which tells the terminal nothing.
BlockRun downloadBlocks(terminal::TerminalSession& session, RecordJob& job, int total,
                        std::uint8_t firstBlock, bool refusalAlwaysShown) {
    BlockRun run = runBlocks(session, job, total, firstBlock, refusalAlwaysShown);
    if (!job.storage.commitBlocks() && run.end != BlockRunEnd::StoreFailed) {
        session.writeResult(kBlockFailed.text());
        run.end = BlockRunEnd::StoreFailed;
    }
    return run;
}

// What a finished download may tell the terminal to forget.
struct Acknowledgement {
    int recordCountBefore = 0; // the terminal's record count before the download
    int markCount = 0;         // new records stored for good, from the oldest
    bool everythingStored = false;
    // With `AutoDelRec`: whether a clear may replace the mark, and whether the mark still
    // goes out when the count read that decides between them fails.
    bool mayClear = false;
    bool markWhenCountsUnreadable = false;
};

// Everything stored so far goes to disk before the terminal hears a mark or a clear. When
// it cannot, the download fails with the line of a failed block and nothing is sent.
bool makeDurable(terminal::TerminalSession& session, RecordJob& job) {
    if (job.storage.makeDurable())
        return true;
    session.writeResult(kBlockFailed.text());
    return false;
}

// Tells the terminal what it may forget, once every record downloaded is durably stored.
// The terminal is cleared instead of marked when `AutoDelRec` is set, a clear may replace
// the mark, every record was stored and the terminal's record count is unchanged (no record
// came in meanwhile). False when the records could not be made durable.
bool acknowledge(terminal::TerminalSession& session, RecordJob& job, const Acknowledgement& ack) {
    if (!makeDurable(session, job))
        return false;
    // Records monitoring could not pass on stay new on the terminal as well as stored.
    if (!job.storage.passedOn())
        return false;
    if (job.autoDelRec && ack.mayClear) {
        const auto after = ReadRecordCounts(session, job.quiet());
        if (!after && !ack.markWhenCountsUnreadable)
            return true;
        if (after && after->RecordCount == ack.recordCountBefore && ack.everythingStored) {
            ClearTerminalRecords(session, job.quiet());
            return true;
        }
    }
    if (ack.markCount > 0)
        MarkRecordsRead(session, ack.markCount);
    return true;
}

// A download of new records that lost the terminal part-way: the whole blocks stored in
// step from the first are marked read, so that the next download goes on from there rather
// than fetching the whole backlog again. A stop or a database failure marks nothing.
void markWhatArrived(terminal::TerminalSession& session, RecordJob& job, const BlockRun& run,
                     int total) {
    if (run.end != BlockRunEnd::LinkFailed || run.markable <= 0)
        return;
    if (job.storage.makeDurable() && job.storage.passedOn())
        MarkRecordsRead(session, std::min(total, run.markable));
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
    if (run.end != BlockRunEnd::Complete) {
        markWhatArrived(session, job, run, total);
        return false;
    }
    writeUnlessQuiet(session, job, kDownloadDone.format({total, run.received}));
    // Only what was stored in step with the terminal is marked; the rest stays new.
    return acknowledge(session, job,
                       {counts->RecordCount, std::min(total, run.markable), run.markable >= total,
                        !job.quiet(), false});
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
    if (run.end != BlockRunEnd::Complete)
        return false;
    session.writeResult(kDownloadDone.format({total, run.received}));
    if (inRepair)
        FinishRecordRepair(session, job.storage.connection(), true);
    // The new records are the newest ones, at the end of a full download; of those only the
    // ones stored in step with the terminal are marked.
    const int fresh = std::max(0, counts->NewRecordCount);
    const int freshStored = std::max(0, run.markable - (total - fresh));
    return acknowledge(session, job,
                       {total, std::min(fresh, freshStored), run.markable >= total, true, true});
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
