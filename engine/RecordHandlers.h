#pragma once

#include "Handlers.h"
#include "OperationView.h"
#include "records/RecordDownload.h"
#include "records/RecordStorage.h"

namespace tavrel::engine {

// The handlers of the record commands, bound to the record job of one run (storage,
// `AutoDelRec`, the progress bar). They live as long as this object.
class RecordHandlers {
public:
    explicit RecordHandlers(records::RecordJob& job);

    const BatchHandler& readNew() const { return m_readNew; }     // S_ReadNewRecClick
    const BatchHandler& readAll() const { return m_readAll; }     // S_ReadRecClick
    const BatchHandler& clear() const { return m_clear; }         // S_DelRecClick
    const BatchHandler& writeBack() const { return m_writeBack; } // Button2Click
    // Button1Click: one block of new records from one terminal.
    const SelectedHandler& testRead() const { return m_testRead; }
    // Timer1Timer: the new records of the checked terminals, quietly; a terminal that could
    // be asked counts as reached whatever its download brought.
    const BatchHandler& monitorPass() const { return m_monitorPass; }
    // Timer3Timer: the new records of every terminal of the list, checked or not.
    const BatchHandler& scheduled() const { return m_scheduled; }

private:
    BatchHandler m_readNew;
    BatchHandler m_readAll;
    BatchHandler m_clear;
    BatchHandler m_writeBack;
    SelectedHandler m_testRead;
    BatchHandler m_monitorPass;
    BatchHandler m_scheduled;
};

// Everything a record command needs for one run: storage over the database and the status
// table, the job with `AutoDelRec` and the view's progress bar, and its handlers. Storage
// reads the status overrides when it is made, so a fresh run sees terminals changed since.
struct RecordRun {
    RecordRun(const app::DatabaseConnection& database, app::StatusTable statuses, bool autoDelRec,
              OperationView& view);
    records::RecordStorage storage;
    records::RecordJob job;
    RecordHandlers handlers;
};

} // namespace tavrel::engine
