#pragma once

#include "Handlers.h"
#include "OperationRunner.h"
#include "OperationView.h"
#include "personnel/UserJob.h"
#include "personnel/UserRecord.h"

#include <vector>

namespace tavrel::engine {

// The handlers of the personnel commands on terminals, bound to the user job of one run and
// to the persons selected for it. They live as long as this object.
class UserHandlers {
public:
    UserHandlers(const personnel::UserJob& job,
                 const std::vector<personnel::PersonToSend>& selection);

    const BatchHandler& backup() const { return m_backup; }     // S_BackupClick
    const BatchHandler& restore() const { return m_restore; }   // S_RestoreClick
    const BatchHandler& upload() const { return m_upload; }     // S_UpFPClick
    const BatchHandler& download() const { return m_download; } // S_DownFPClick
    const BatchHandler& remove() const { return m_remove; }     // S_DelU2Click

    // Whether the handler acts on the selected persons, which must then not be empty.
    bool needsSelection(const BatchHandler& handler) const;

private:
    BatchHandler m_backup;
    BatchHandler m_restore;
    BatchHandler m_upload;
    BatchHandler m_download;
    BatchHandler m_remove;
};

// Everything a personnel command needs for one run: the selected persons, the job over the
// database, the template folder, `AutoDisconnect` and the view, and the handlers. A failure
// that ends the whole command stops the runner as a failure (OperationRunner::endOnFailure).
struct UserRun {
    UserRun(const app::DatabaseConnection& database, const QString& programFolder,
            bool autoDisconnect, OperationView& view, OperationRunner& runner,
            std::vector<personnel::PersonToSend> selected = {});

    // "NoSelected" in a notice, and false, when the handler needs persons and none are
    // selected; to be asked before the runner's own preparation.
    bool prepare(const BatchHandler& handler, OperationView& view) const;

    std::vector<personnel::PersonToSend> selection;
    personnel::UserJob job;
    UserHandlers handlers;
};

} // namespace tavrel::engine
