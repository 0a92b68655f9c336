/*
 * Builds the record commands' handler table entries for the operation runner; every operation
 * captures one records::RecordJob by reference, so the job must outlive the handlers. Both
 * downloads share a preparation step that reads the firmware and runs the repair check. The
 * monitoring and scheduled passes are copies of the new-records download with a few fields
 * changed. RecordRun builds storage, the job and the handlers for one run, in that order.
 */
#include "RecordHandlers.h"

#include "records/RecordMaintenance.h"
#include "records/RecordRepair.h"
#include "terminal/TerminalInfo.h"

namespace tavrel::engine {
namespace {

constexpr Controls kRibbonListTree = Control::Ribbon | Control::TerminalList | Control::FloorTree;
constexpr bool kProgressByOperation = false;
constexpr bool kStoppable = true;

const MessageRef kReadDone{"Msg63", "读取考勤记录完成"};
const TerminalStartText kReadStarts{MessageRef{"Msg61", "读取考勤记录..."}, true};

} // namespace

RecordHandlers::RecordHandlers(records::RecordJob& job) {
    // The firmware decides the record time encoding; the repair check decides between a
    // download of new records and a full one.
    const Operation beforeDownload = [&job](terminal::TerminalSession& session) {
        // A failed firmware read returns false at once, so the repair check never runs before the
        // record time encoding is known.
        if (!terminal::ReadFirmwareCached(session))
            return false;
        records::PrepareRecordRepair(session, job.storage.connection());
        return true;
    };
    m_readNew = {"S_ReadNewRecClick",
                 std::nullopt,
                 kReadDone,
                 DefaultButton::Ok,
                 kRibbonListTree,
                 kProgressByOperation,
                 kStoppable,
                 beforeDownload,
                 [&job](terminal::TerminalSession& session) {
                     // The terminal's own NewRecordsOnly setting decides for each terminal, so the
                     // new-records button still does a full download where that setting is false.
                     return session.machine().NewRecordsOnly
                                ? records::ReadNewRecords(session, job)
                                : records::ReadAllRecords(session, job);
                 },
                 kReadStarts};
    m_readAll = {"S_ReadRecClick",
                 std::nullopt,
                 kReadDone,
                 DefaultButton::Ok,
                 kRibbonListTree,
                 kProgressByOperation,
                 kStoppable,
                 beforeDownload,
                 [&job](terminal::TerminalSession& session) {
                     return records::ReadAllRecords(session, job);
                 },
                 kReadStarts};
    // Clearing is the only record handler with Cancel as its default button and no preparation
    // step, and it passes true where the others pass kProgressByOperation.
    m_clear = {"S_DelRecClick",
               MessageRef{"Msg118", "清除考勤记录..."},
               MessageRef{"Msg122", "清除考勤记录完成"},
               DefaultButton::Cancel,
               kRibbonListTree,
               true,
               kStoppable,
               {},
               [&job](terminal::TerminalSession& session) {
                   return records::ClearTerminalRecords(session, job.quiet());
               }};
    m_writeBack = {"Button2Click",
                   MessageRef{"Msg671111", "恢复记录..."},
                   MessageRef{"Msg691111", "恢复记录完成"},
                   DefaultButton::Ok,
                   kRibbonListTree,
                   kProgressByOperation,
                   kStoppable,
                   {},
                   [&job](terminal::TerminalSession& session) {
                       return records::RestoreRecordsToTerminal(session, job);
                   },
                   TerminalStartText{MessageRef{"Msg681111", "恢复记录："}, false}};
    // These are set after the aggregate initialisation and before the copies below, so monitorPass
    // and scheduled inherit Download::NewRecords.
    m_readNew.download = Download::NewRecords;
    m_readAll.download = Download::AllRecords;
    // The polls of real-time monitoring and the scheduled runs download as the button does.
    m_monitorPass = m_readNew;
    m_monitorPass.name = "Timer1Timer";
    m_monitorPass.reachedWhateverResult = true;
    m_monitorPass.quiet = true;
    // The scheduled pass also starts from readNew but, unlike the monitoring pass, is not quiet
    // and keeps the default reached rule; it takes only the text of kReadStarts and walks every
    // terminal, checked or not.
    m_scheduled = m_readNew;
    m_scheduled.name = "Timer3Timer";
    m_scheduled.startText = kReadStarts.text;
    m_scheduled.everyTerminal = true;
    m_scheduled.endLine = true;
    // The block is decoded by the firmware's time encoding, so the firmware comes first.
    m_testRead = {"Button1Click", std::nullopt, [&job](terminal::TerminalSession& session) {
                      // The && short-circuits, so no block is read when the firmware read fails.
                      return terminal::ReadFirmwareCached(session) &&
                             records::ReadOneNewBlock(session, job);
                  }};
}

// Members are built in declaration order (storage, then job, then handlers), so the job can refer
// to storage and the handlers to the job; the progress callback keeps a reference to the view,
// which must outlive the run.
RecordRun::RecordRun(const app::DatabaseConnection& database, app::StatusTable statuses,
                     bool autoDelRec, OperationView& view)
    : storage(database, std::move(statuses)), job{storage, autoDelRec,
                                                  [&view](int position, int maximum) {
                                                      view.setProgress(position, maximum);
                                                  }},
      handlers(job) {}

} // namespace tavrel::engine
