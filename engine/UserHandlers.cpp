/*
 * Builds the personnel command handlers from two wrappers: withFormat reads the terminal's user
 * format before a transfer, and withCountsAfter refreshes its record counts after a successful
 * one. Every operation captures the personnel::UserJob by reference, and the upload, download and
 * removal operations also capture the selection that way, so both must outlive the handlers.
 * UserRun owns the selection, the job and the handlers. It routes the job's progress and status to
 * the view and a command-ending failure to the runner, and its prepare refuses a selection-bound
 * handler when no persons are selected.
 */
#include "UserHandlers.h"

#include "personnel/SelectedUsers.h"
#include "personnel/UserBackup.h"
#include "personnel/UserFormatSelection.h"
#include "personnel/UserSending.h"
#include "records/RecordCounts.h"

namespace tavrel::engine {
namespace {

constexpr Controls kListTree = Control::TerminalList | Control::FloorTree;
constexpr bool kProgressByOperation = false;
constexpr bool kStoppable = true;

const MessageRef kNoneSelected{"NoSelected", "尚未选择人员！"};

// Before each terminal: "Msg65" and the others go before the label.
TerminalStartText before(const char* key, const char* defaultText) {
    return TerminalStartText{MessageRef{key, defaultText}, false};
}

// An operation that needs the terminal's user format first; a failed read has written its
// line and fails the terminal.
template <typename Transfer>
Operation withFormat(Transfer transfer) {
    // The transfer is copied into the lambda; when SelectUserFormat yields nothing, the && skips
    // the transfer and the terminal fails.
    return [transfer](terminal::TerminalSession& session) {
        const auto format = personnel::SelectUserFormat(session);
        return format && transfer(session, *format);
    };
}

// An operation that changes the terminal's users and templates ends with a quiet read of its
// counts, so that the fleet's view of the terminal follows what the transfer did. A failed read
// changes nothing of the transfer's result.
template <typename Transfer>
Operation withCountsAfter(Transfer transfer) {
    return [transfer](terminal::TerminalSession& session) {
        // The counts are read only after a transfer that succeeded; their result is dropped and
        // the operation returns true.
        if (!transfer(session))
            return false;
        constexpr bool kQuiet = true;
        records::ReadRecordCounts(session, kQuiet);
        return true;
    };
}

} // namespace

UserHandlers::UserHandlers(const personnel::UserJob& job,
                           const std::vector<personnel::PersonToSend>& selection) {
    using personnel::UserFormat;
    using Session = terminal::TerminalSession;
    m_backup = {"S_BackupClick",
                MessageRef{"Msg64", "备份人员..."},
                MessageRef{"Msg66", "备份人员完成"},
                DefaultButton::Ok,
                Control::Ribbon | kListTree,
                kProgressByOperation,
                kStoppable,
                {},
                withFormat([&job](Session& session, UserFormat format) {
                    return personnel::BackupTerminalUsers(session, job, format);
                }),
                before("Msg65", "备份人员：")};
    m_restore = {"S_RestoreClick",
                 MessageRef{"Msg67", "恢复人员..."},
                 MessageRef{"Msg69", "恢复人员完成"},
                 DefaultButton::Ok,
                 Control::Ribbon | kListTree,
                 kProgressByOperation,
                 kStoppable,
                 {},
                 withCountsAfter(withFormat([&job](Session& session, UserFormat format) {
                     return personnel::RestoreTerminalUsers(session, job, format);
                 })),
                 before("Msg68", "恢复人员：")};
    m_upload = {"S_UpFPClick",
                MessageRef{"Msg73", "上传人员和指纹..."},
                MessageRef{"Msg75", "上传人员和指纹完成"},
                DefaultButton::Ok,
                Control::Personnel | kListTree,
                kProgressByOperation,
                kStoppable,
                {},
                withCountsAfter(withFormat([&job, &selection](Session& session, UserFormat format) {
                    return personnel::UploadSelectedUsers(session, job, format, selection);
                })),
                before("Msg74", "上传人员和指纹：")};
    m_download = {"S_DownFPClick",
                  MessageRef{"Msg70", "下载指纹..."},
                  MessageRef{"Msg72", "下载指纹完成"},
                  DefaultButton::Ok,
                  Control::Personnel | Control::Ribbon | kListTree,
                  kProgressByOperation,
                  kStoppable,
                  {},
                  [&job, &selection](Session& session) {
                      return personnel::DownloadSelectedTemplates(session, job, selection);
                  },
                  before("Msg71", "下载指纹：")};
    m_remove = {"S_DelU2Click",
                MessageRef{"Msg76", "从设备删除人员..."},
                MessageRef{"Msg78", "从设备删除人员完成"},
                DefaultButton::Ok,
                Control::Personnel | Control::Ribbon | kListTree,
                kProgressByOperation,
                kStoppable,
                {},
                withCountsAfter([&job, &selection](Session& session) {
                    return personnel::DeleteSelectedUsers(session, job, selection);
                }),
                before("Msg77", "从设备删除人员：")};
}

// This compares addresses, so only this object's own upload, download and removal entries match; a
// copy of one of them does not.
bool UserHandlers::needsSelection(const BatchHandler& handler) const {
    return &handler == &m_upload || &handler == &m_download || &handler == &m_remove;
}

// The selection is declared first, so it is moved in before the handlers take their reference to
// it. The callbacks hold the view and the runner by reference, so both must outlive the run.
UserRun::UserRun(const app::DatabaseConnection& database, const QString& programFolder,
                 bool autoDisconnect, OperationView& view, OperationRunner& runner,
                 std::vector<personnel::PersonToSend> selected)
    : selection(std::move(selected)), job{database,
                                          programFolder,
                                          autoDisconnect,
                                          [&view](int position, int maximum) {
                                              view.setProgress(position, maximum);
                                          },
                                          [&view](const QString& text) {
                                              view.setStatusText(text);
                                          },
                                          [&runner] { runner.endOnFailure(); }},
      handlers(job, selection) {}

bool UserRun::prepare(const BatchHandler& handler, OperationView& view) const {
    // Only upload, download and removal stop here, and only with an empty selection; backup with
    // no persons selected goes straight on to the runner's own preparation.
    if (!handlers.needsSelection(handler) || !selection.empty())
        return true;
    view.showNotice(kNoneSelected.text());
    return false;
}

} // namespace tavrel::engine
