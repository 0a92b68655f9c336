#pragma once

// A runner as the programs have it: a link with its own log folder, a recording view, and the
// journal that keeps terminal health and the audit trail in `db`.
#include "../engine/RecordingView.h"
#include "../link/LinkFixture.h"
#include "engine/OperationRunner.h"

namespace tavrel::test {

struct JournalRig {
    JournalRig(const QString& home, const app::DatabaseConnection& db)
        : link(fastSettings(), link::PortDirectory({}, {}), std::make_shared<link::FrameLog>(home)),
          runner(link, view), journal([&db] { return &db; }) {
        runner.setJournal(&journal);
    }

    RecordingView view;
    link::TerminalLink link;
    engine::OperationRunner runner;
    engine::DatabaseJournal journal;
};

} // namespace tavrel::test
